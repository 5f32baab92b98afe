/*
 * Keeps the minimised flag and a list that followers join on construction and leave on
 * destruction; a change of the flag goes to those listed.
 */
#include "platform/widgets/application.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

bool g_minimised = false;

std::vector<MinimisedFollower *> &followers()
{
    static std::vector<MinimisedFollower *> all;
    return all;
}

} // namespace

void chooseRepaintTransport()
{
    // A variable set but empty also counts as the user's choice.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

bool applicationMinimised()
{
    return g_minimised;
}

void setApplicationMinimised(bool minimised)
{
    if (minimised == g_minimised)
        return;
    g_minimised = minimised;
    // Loops over a copy, since a handler may make or destroy followers; the lookup in the live
    // list skips those gone meanwhile.
    const std::vector<MinimisedFollower *> all = followers();
    for (MinimisedFollower *f : all)
        if (std::find(followers().begin(), followers().end(), f) != followers().end())
            f->applicationMinimisedChanged(minimised);
}

MinimisedFollower::MinimisedFollower()
{
    followers().push_back(this);
}

MinimisedFollower::~MinimisedFollower()
{
    std::erase(followers(), this);
}

} // namespace platform
