// The one-second tick: its steps, each a connection to the object whose work
// it is, run in the order they were added (all are added in one place, where
// the program is put together). A step goes with its object.
#pragma once

#include <QObject>

#include <string>
#include <vector>

namespace veltra {

class TTick : public QObject {
    Q_OBJECT
public:
    template <class Receiver, class Step> void Add(std::string name, const Receiver *receiver, Step step)
    {
        connect(this, &TTick::Ticked, receiver, std::move(step));
        FSteps.push_back(std::move(name));
    }
    void Run() { emit Ticked(); }
    // The names of the steps in their order, for a test to hold.
    const std::vector<std::string> &Steps() const { return FSteps; }

signals:
    void Ticked();

private:
    std::vector<std::string> FSteps;
};

} // namespace veltra
