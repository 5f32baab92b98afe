// The treatments' room: how they see the main window, and its handlers.

#include "treatment/treatments.h"

#include "detection/detectionlist.h"
#include "windows/mainwindow.h"

#include <QLabel>

namespace treatment {

Treatments::Treatments(std::unique_ptr<TreatmentView> view, QObject *parent) : QObject(parent), m_view(std::move(view))
{
}

// The row is checked against the list on every call: with three detections, rows 0 to 2 give a
// path, while -1 and 3 give an empty one.
platform::HostPath Treatments::selectedFoundAt() const
{
    const int row = m_view->selectedRow();
    const detection::DetectionList &list = m_view->detections();
    if (row < 0 || row >= list.count())
        return {};
    return list.foundAt(row);
}

namespace {

// The main window's controls, as the treatments see them.
class FormView : public TreatmentView {
public:
    // Only a reference is kept, so the form must outlive the view.
    explicit FormView(TForm1 &form) : m_form(form) {}
    detection::DetectionList &detections() override { return m_form.Detections(); }
    int selectedRow() const override { return m_form.Viruses1->selectedIndex(); }
    // Goes by the label's text, not its visibility: an empty text means no name.
    bool threatNameShown() const override { return !m_form.VirusName->text().isEmpty(); }
    QWidget *owner() override { return &m_form; }

private:
    TForm1 &m_form;
};

} // namespace

Treatments &of(TForm1 &form)
{
    // Dereferenced without a check, so attach must have run before any handler below fires.
    return *form.rooms.treatments;
}

void attach(TForm1 &form)
{
    // The form is passed twice: the view reads its controls, and as QObject parent it deletes the
    // treatments, and the view with them.
    form.rooms.treatments = new Treatments(std::make_unique<FormView>(form), &form);
}

} // namespace treatment

// --- The handlers of the main window

void TForm1::JvXPBar2Items2Click(QObject *)
{
    // The sender is ignored, here and in the handlers below.
    treatment::of(*this).deleteSelected();
}

void TForm1::JvXPBar2Items1Click(QObject *)
{
    treatment::of(*this).renameSelected();
}

void TForm1::JvXPBar2Items0Click(QObject *)
{
    treatment::of(*this).quarantineSelected();
}

void TForm1::JvXPBar2Items4Click(QObject *)
{
    treatment::of(*this).cureSelected();
}

void TForm1::InfoVirusClick(QObject *)
{
    treatment::of(*this).tellInformation();
}

void TForm1::Viruses1Click(QObject *)
{
    treatment::of(*this).warnOnPick();
}
