#include "platform/dialogs.h"

#include "platform/files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QWindow>

namespace platform {

QString errorBoxText(const QString &message)
{
    if (message.endsWith(QLatin1Char('.')))
        return message;
    return message + QLatin1Char('.');
}

QString applicationTitle()
{
    const QString title = QApplication::applicationDisplayName();
    return title.isEmpty() ? QApplication::applicationName() : title;
}

namespace {

// A box as the desktop draws its own: the message face, one plain "OK".
void showBox(QMessageBox::Icon icon, const QString &text, QWidget *owner)
{
    QMessageBox box(icon, applicationTitle(), text, QMessageBox::Ok, owner);
    // Modal to its owner only: an application-modal box would also hold up
    // the tray icon, and a hidden program with a box open could then be
    // neither opened nor ended from the tray.
    if (owner)
        box.setWindowModality(Qt::WindowModal);
    box.setFont(QFont(QStringLiteral("Tahoma"), 8));
    QAbstractButton *ok = box.button(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setIcon(QIcon());
    box.exec();
}

} // namespace

void DesktopDialogs::showMessage(QWidget *owner, const QString &text)
{
    showBox(QMessageBox::NoIcon, text, owner);
}

void DesktopDialogs::showError(QWidget *owner, const QString &text)
{
    showBox(QMessageBox::Critical, errorBoxText(text), owner);
}

std::optional<QString> DesktopDialogs::browseFolder(QWidget *owner, const QString &title)
{
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, m_startFolder, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return std::nullopt;
    if (m_keepCurrentFolder)
        m_startFolder = chosen;
    // The folder edit holds a program path: a folder that none names (a
    // character no file name may hold, no drive for it) cannot go there.
    const HostPath host = HostPath::fromBytes(QFile::encodeName(chosen));
    std::optional<QString> path = programPathOf(host);
    if (!path)
        showError(owner, QStringLiteral("Не удается выбрать папку \"%1\": ее путь нельзя записать через букву диска")
                             .arg(shownText(host.keptText())));
    return path;
}

std::optional<ChosenFile> DesktopDialogs::saveFile(QWidget *owner, const SaveFileRequest &request)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultExt);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!m_startFolder.isEmpty())
        dialog.setDirectory(m_startFolder);
    if (!request.offered.host.isEmpty())
        dialog.selectFile(QFile::decodeName(request.offered.host.bytes()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    noteChosenFolder(QFileInfo(chosen).absolutePath());
    // Written where the user chose, also where no program path names it.
    ChosenFile file{{}, HostPath::fromBytes(QFile::encodeName(chosen))};
    file.name = programPathOf(file.host).value_or(file.host.windowsText());
    return file;
}

void DesktopDialogs::noteChosenFolder(const QString &folder)
{
    if (m_keepCurrentFolder)
        m_startFolder = folder;
    else
        QDir::setCurrent(folder);
}

void DesktopDialogs::showModal(QDialog *window, QWidget *owner)
{
    if (owner) {
        // As a box: the window holds up its owner, not the tray icon. It has
        // no parent widget of its own (it would take on the owner's colours),
        // so it is tied to the owner's window for the desktop.
        window->setWindowModality(Qt::WindowModal);
        window->winId();
        owner->window()->winId();
        window->windowHandle()->setTransientParent(owner->window()->windowHandle());
    }
    window->exec();
}

namespace {

class DesktopProgress : public ProgressWindow {
public:
    DesktopProgress(QWidget *owner, const QString &title) : m_dialog(new QProgressDialog(owner))
    {
        m_dialog->setWindowTitle(title);
        m_dialog->setCancelButtonText(QStringLiteral("Отмена"));
        m_dialog->setRange(0, 1000);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->show();
    }
    ~DesktopProgress() override { delete m_dialog; }

    void update(const QString &label, int permille) override
    {
        if (!m_dialog)
            return;
        m_dialog->setLabelText(label);
        m_dialog->setValue(permille);
        // Lets the cancel button (and the timers) work meanwhile.
        QCoreApplication::processEvents();
        if (m_dialog && m_dialog->wasCanceled())
            m_cancelled = true;
    }
    bool cancelled() const override { return m_cancelled; }

private:
    QPointer<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};

} // namespace

std::unique_ptr<ProgressWindow> Dialogs::openProgress(QWidget *owner, const QString &title)
{
    return std::make_unique<DesktopProgress>(owner, title);
}

} // namespace platform
