#pragma once
// Panels and bars the windows are built of: gradient panels, caption bars
// and the task panels of the side bar. Colours are TColor values (see
// colors.h); every panel repaints when one of its colours changes.

#include "platform/colors.h"

#include <QAbstractButton>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

namespace platform {

// A panel painted with a vertical gradient from colorFrom to colorTo (equal
// colours give a flat panel).
class GradientPanel : public QWidget {
    Q_OBJECT
public:
    explicit GradientPanel(QWidget *parent = nullptr);
    TColor colorFrom() const { return m_from; }
    TColor colorTo() const { return m_to; }
    void setColors(TColor from, TColor to);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TColor m_from = clr::BtnFace;
    TColor m_to = clr::BtnFace;
};

// A caption bar: a gradient strip with a text at its left.
class CaptionBar : public QWidget {
    Q_OBJECT
public:
    explicit CaptionBar(const QString &caption, QWidget *parent = nullptr);
    // As a form makes it: the caption comes after.
    explicit CaptionBar(QWidget *parent = nullptr) : CaptionBar(QString(), parent) {}
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    void setColors(TColor from, TColor to);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_caption;
    TColor m_from = 0x00FFDBBC;
    TColor m_to = 0x00F2C0A4;
};

// The colours of a task panel.
struct TaskPanelColors {
    TColor bodyBorder = 0x00F7DFD6;
    TColor body = 0x00F7DFD6;
    TColor checkedFrame = clr::Highlight;
    TColor headerGradientEnd = 0x00F7D7C6;
    TColor headerGradientStart = clr::White;
    TColor separator = 0x00F7D7C6;
    TColor itemFont = 0x00E75100;
    TColor hotTrack = 0x00FF7C35;
    bool operator==(const TaskPanelColors &) const = default;
};

// One clickable item of a task panel.
class TaskPanelItem : public QAbstractButton {
    Q_OBJECT
public:
    TaskPanelItem(const QString &caption, const QIcon &icon, QWidget *parent);
    // As a form makes it: caption and picture come after, and its panel
    // takes it in with addItem.
    explicit TaskPanelItem(QWidget *parent = nullptr) : TaskPanelItem(QString(), QIcon(), parent) {}
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    bool m_hover = false;
};

// A task panel: a header with a caption over a body with items.
class TaskPanel : public QWidget {
    Q_OBJECT
public:
    TaskPanel(const QString &caption, QWidget *parent = nullptr);
    // As a form makes it: the caption comes after.
    explicit TaskPanel(QWidget *parent = nullptr) : TaskPanel(QString(), parent) {}
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // Adds an item; its objectName is the given name.
    TaskPanelItem *addItem(const QString &name, const QString &caption, const QIcon &icon);
    // Takes in an item made on the panel, as the next one.
    TaskPanelItem *addItem(TaskPanelItem *item);
    QList<TaskPanelItem *> items() const { return m_items; }
    TaskPanelItem *item(int index) const { return m_items.value(index); }
    TaskPanelColors colors() const { return m_colors; }
    void setColors(const TaskPanelColors &colors);
    QFont headerFont() const { return m_headerFont; }
    void setHeaderFont(const QFont &font);
    // The header caption's colour while the mouse is not over the header.
    TColor headerColor() const { return m_headerColor; }
    void setHeaderColor(TColor c);
    QSize sizeHint() const override;

    static constexpr int HeaderHeight = 25;
    static constexpr int ItemHeight = 22;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void leaveEvent(QEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TaskPanelItem;
    void layoutItems();
    void setHeaderHot(bool hot);
    QRect headerRect() const;
    TColor m_headerColor = 0x00E75100;
    QString m_caption;
    QList<TaskPanelItem *> m_items;
    TaskPanelColors m_colors;
    QFont m_headerFont;
    bool m_headerHot = false;
};

} // namespace platform
