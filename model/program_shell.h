// What every window may ask of the program around it: whether it is still
// starting, a message to the person, the help and the version window, and a
// pause of the one-second tick around a change it must not see halfway.
#pragma once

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
    // Returns whether the tick was running, for ResumeTick.
    virtual bool PauseTick() = 0;
    virtual void ResumeTick(bool wasRunning) = 0;
};

} // namespace veltra
