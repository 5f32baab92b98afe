#pragma once
// The treatment commands on the selected detection (delete, rename,
// quarantine, cure, information, the warning on picking a row), kept in a
// class of their own and made with the main window. They see the windows
// only through TreatmentView.

#include "platform/files/handles.h"

#include <QObject>

#include <memory>

class QWidget;
class TForm1;
namespace detection {
class DetectionList;
}

namespace treatment {

// What the treatments need of the windows.
class TreatmentView {
public:
    TreatmentView() = default;
    TreatmentView(const TreatmentView &) = delete;
    TreatmentView &operator=(const TreatmentView &) = delete;
    virtual ~TreatmentView() = default;

    virtual detection::DetectionList &detections() = 0;
    // The row selected in the list, -1 for none.
    virtual int selectedRow() const = 0;
    // Whether a threat name is shown beside the list.
    virtual bool threatNameShown() const = 0;
    // The window that owns the boxes and the file operations' windows.
    virtual QWidget *owner() = 0;
};

class Treatments : public QObject {
public:
    // Owned by parent; the view is the treatments' own.
    Treatments(std::unique_ptr<TreatmentView> view, QObject *parent = nullptr);

    void deleteSelected();
    void renameSelected();
    void quarantineSelected();
    void cureSelected();
    void tellInformation();
    void warnOnPick();

private:
    // The exact host path of the selected detection; empty when no row is
    // selected.
    platform::HostPath selectedFoundAt() const;

    std::unique_ptr<TreatmentView> m_view;
};

// The treatments of a main window, made with it.
Treatments &of(TForm1 &form);
// Makes them, on the window's controls; the window owns them.
void attach(TForm1 &form);

} // namespace treatment
