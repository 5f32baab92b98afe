#pragma once
// The command line as a Linux program is expected to answer it: --help and
// --version print and leave, anything else of ours is refused, and Qt's own
// options (-platform, -style, -display, ...) are Qt's.

#include <QByteArray>
#include <optional>
#include <vector>

namespace platform {

class CommandLine {
public:
    // Looks at the arguments before the application object is made. A
    // request for help or the version must be answered without a display,
    // so the application is then made on a platform that needs none.
    CommandLine(int argc, char **argv);
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;

    // What to make the application object with; they live as long as this.
    int &argc() { return m_argc; }
    char **argv() { return m_argv.data(); }

    // Once the application object has taken its own options out: prints
    // the help, the version or what is wrong, and gives the exit status; or
    // nothing, when the program is to start.
    std::optional<int> answer() const;

private:
    bool m_answersOnly = false; // help or version asked: no display needed
    bool m_asksHelp = false;
    QByteArray m_platformOption, m_platformName;
    std::vector<char *> m_argv;
    int m_argc = 0;
};

} // namespace platform
