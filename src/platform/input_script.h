// A script of timed inputs, for the headless simulation, recordings and tests.
//
// One command per line, `FRAME COMMAND ARGS`, frames counted from 1 like the trace; `#` starts a comment.
// Lines may come in any order; commands of one frame apply in file order.
//     1    joystick 0 1          on-screen joystick direction from this frame on (held until changed)
//     1    axis Horizontal 1     a named axis value from this frame on ("Horizontal" or "Vertical")
//     300  key R                 a key going down in this frame (R, Escape, G, F11)
//     10   touch began 100 200   the first touch and its phase (began moved stationary ended canceled)
//     11   touch none            no touch from this frame on
//     20   mouse down 400 300    mouse button 0 goes down at (x, y); "move" and "up" likewise
//     1    mobile on             the platform counts as mobile ("on" or "off")
//     8    tap 540 700           a finger's tap on the interface at (x, y) of the 1080 x 1920 reference
//                                canvas (origin bottom-left, y up): the topmost button there is clicked
// A touch stays in its last phase, and a mouse position stays, until changed; "began" and "ended" turn
// into "stationary" and "none" after their frame, as a real touch screen reports them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"

namespace engine {

// The largest input script read: about four hours of one command a frame at 60 frames a second.
inline constexpr std::size_t kMaxScriptBytes = 16u << 20;

struct ScriptCommand {
    std::uint64_t frame = 0;
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
    float x = 0, y = 0;  // parsed numbers where the verb takes two
};

class InputScript {
  public:
    // Parses the whole text; on the first malformed line returns false and sets `error` to
    // "FILE:LINE: what is wrong".
    bool Parse(const std::string& text, const std::string& fileName, std::string& error);
    // Reads a regular file of at most kMaxScriptBytes (anything else is an error naming the file) and parses
    // it.
    bool LoadFile(const std::string& path, std::string& error);
    // Applies the commands of `frame` (and the carry-over of held state) to the input state.
    void Apply(std::uint64_t frame, InputState& input);
    // The taps of the frames applied since the last call, in order (the caller clicks them:
    // ui_layout.h's TapReferenceCanvas, between frames as the players run their clicks).
    std::vector<Vec2> TakeTaps() { return std::exchange(taps_, {}); }
    std::size_t CommandCount() const { return commands_.size(); }

  private:
    std::vector<ScriptCommand> commands_;  // sorted by frame, stable
    std::size_t next_ = 0;
    bool touchActive_ = false;
    Touch touch_;
    std::vector<Vec2> taps_;
};

}  // namespace engine
