#pragma once
// Whether what a piece of work read from disk can still be the same: the
// work runs under a recording, the places it looked at are watched, and
// while the kernel tells of no change to any of them (and of no mount or
// unmount anywhere), running the work again would find what it found.
//
// A place is every folder the work looked into on the way to what it read,
// from "/" down, links followed as the kernel follows them, and every entry
// it read the status of. The watches are set after a first run, so that
// run proves nothing: a result holds only once a run made while every place
// it needed was already watched saw no change, from its start to after its
// end. Where watches cannot be had, nothing ever holds and the work runs
// each time.

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <functional>

namespace platform {

class ReadWatch {
public:
    ReadWatch();
    ~ReadWatch();
    ReadWatch(const ReadWatch &) = delete;
    ReadWatch &operator=(const ReadWatch &) = delete;

    // True when the last run of the work, made with these inputs (whatever
    // else its outcome depends on besides the disk), would find the same
    // now. Reads what the kernel told since the last call.
    bool holds(const QByteArray &inputs);
    // Runs the work and records what it reads. Afterwards holds() may say
    // true when this run was a proving one.
    void run(const QByteArray &inputs, const std::function<void()> &work);

private:
    struct Watched {
        bool everyEntry = false; // its whole listing was read
        QSet<QByteArray> names;  // else only entries of these names matter
    };
    bool changesNoticed();
    // The last round proves nothing any more; the watches stay.
    void forgetProof();
    void dropWatches();
    bool watchAll(const QHash<QByteArray, Watched> &places);

    int m_notify = -1;
    int m_mounts = -1;
    QHash<int, Watched> m_watches;              // by the kernel's watch
    QHash<QByteArray, Watched> m_watchedPlaces; // what the watches cover, by path
    QByteArray m_inputs;
    bool m_holds = false;
};

} // namespace platform
