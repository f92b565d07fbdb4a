#pragma once

// While the view shows a change the program made to the model, Qt reacts with events of its
// own: a hidden widget hands its keyboard focus on, a moved widget gets enter and leave events,
// a slider whose range shrinks moves its value. None of that is the user's doing, so nothing
// is forwarded to the model while a ProgramChange::Scope is alive.

namespace orvex::toolkit::qt {

class ProgramChange {
public:
    class Scope {
    public:
        explicit Scope(ProgramChange& change) : change_(change) { ++change_.depth_; }
        ~Scope() { --change_.depth_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ProgramChange& change_;
    };

    [[nodiscard]] bool Active() const { return depth_ > 0; }

private:
    int depth_ = 0;
};

}  // namespace orvex::toolkit::qt
