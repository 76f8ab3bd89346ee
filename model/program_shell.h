// What every window may ask of the program around it: whether it is still
// starting, a message to the person, the help and the version window, a
// pause of the one-second tick around a change it must not see halfway, a
// failed write explained and a web page opened.
#pragma once

#include <exception>

class QString;

namespace veltra {

class IProgramShell {
public:
    virtual ~IProgramShell() = default;

    // Still starting: input handlers do nothing yet.
    virtual bool IsStart() const = 0;
    virtual void ShowMessage(const QString &text) = 0;
    virtual void OpenHelp() = 0;
    virtual void OpenVersion() = 0;
    // Whether there is a version window to open.
    virtual bool HasVersion() const = 0;
    // Returns whether the tick was running, for ResumeTick.
    virtual bool PauseTick() = 0;
    virtual void ResumeTick(bool wasRunning) = 0;
    // A failed write of settings, explained as the program does: a settings
    // file made read-only once a run, anything else each time.
    virtual void ReportWriteError(const std::exception &e) = 0;
    // With the desktop's opener; false when it could not.
    virtual bool OpenInBrowser(const QString &address) = 0;
};

} // namespace veltra
