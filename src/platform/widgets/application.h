#pragma once
// What our widgets follow of the application as a whole: whether it is
// minimised, and how its windows reach the screen.

namespace platform {

// Whether the application is minimised (hidden in the notification area or
// iconified). Blinking LEDs hold still meanwhile.
bool applicationMinimised();
void setApplicationMinimised(bool minimised);

// Before the application is made: how the window's pixels reach an X
// server. The program repaints a few small lamps and labels several times
// a second, and a shared-memory copy of so little costs a round trip to the
// server before each paint; sent over the connection it costs none. Only
// the first paint of the whole window is larger. A choice the user made in
// the environment stands.
void chooseRepaintTransport();

// A widget whose animation stops while the application is minimised, so
// that a program hidden in the notification area does not wake for it.
class MinimisedFollower {
public:
    MinimisedFollower();
    virtual ~MinimisedFollower();
    MinimisedFollower(const MinimisedFollower &) = delete;
    MinimisedFollower &operator=(const MinimisedFollower &) = delete;

protected:
    friend void setApplicationMinimised(bool minimised);
    virtual void applicationMinimisedChanged(bool minimised) = 0;
};

} // namespace platform
