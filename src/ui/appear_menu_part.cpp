// Sliding panels and their swinging decorations.
//
// What it must do: a panel's shown position is its rectangle's anchored position as authored; its hidden
// position lies `hideOffset` UI units away towards `CurrentDirection` (for a value outside the four
// directions it equals the shown position). A hidden panel is parked at the hidden position times 10000
// (both coordinates), far off screen. On its first frame a panel is placed at once (shown if `Showed`,
// else parked), registers with the menu hub and, if `appearOnStart`, slides in. `Appear` starts a slide
// only when the state changes and sets `Showed` at once; a slide still running is not stopped, so two
// slides of one panel may run side by side, each writing the position, and a slide-out parks the panel
// when it ends even while a newer slide-in runs.
//
// The slide routine: t grows by the frame's duration / `timeToAppear` per step, the position is the
// linear blend start + clamp(t, 0, 1) * (end - start), and the routine waits for the end of the frame
// between steps; on the resume after the step that reached t >= 1 a slide-out parks the panel, then the
// routine ends. Its first step runs inside `Appear`.
//
// The decoration: swings between 25 UI units left and right of its authored place at 0.8 per second of t
// (1.25 s each way), turning one step after t has passed 0 or 1; a step changes nothing while its panel
// (the nearest AppearMenuPart on its own object or above it) has `Showed` false, so it freezes there and
// resumes from the same place. A decoration outside any panel always swings.
//
// Assumptions: the panel's and the decoration's UIRect are on their own objects; without one, nothing
// moves. Every change of `Showed` is a trace event ("menu": panel_shown / panel_hidden, panel), and so is
// every position a panel is given ("panel": panel, x, y, `Showed`, place: shown, hidden, parked or
// between), whether by a slide step or by the first frame's placing.
#include "ui/appear_menu_part.h"

#include <algorithm>

#include "ui/menu_control.h"

namespace fc {

namespace {
engine::Vec2 UnitVector(AppearMenuPart::Direction d, bool& known) {
    known = true;
    switch (d) {
        case AppearMenuPart::Direction::Up:
            return {0, 1};
        case AppearMenuPart::Direction::Down:
            return {0, -1};
        case AppearMenuPart::Direction::Left:
            return {-1, 0};
        case AppearMenuPart::Direction::Right:
            return {1, 0};
    }
    known = false;
    return {0, 0};
}

engine::Vec2 Blend(engine::Vec2 a, engine::Vec2 b, float t) {
    return a + (b - a) * engine::Clamp01(t);
}
}  // namespace

void AppearMenuPart::Awake() {
    rect = GetComponent<engine::UIRect>();
    if (rect) appearPosition = hidePosition = rect->AnchoredPosition();
    bool known = false;
    const engine::Vec2 unit = UnitVector(CurrentDirection, known);
    if (known) hidePosition = hidePosition + unit * hideOffset;
}

void AppearMenuPart::Start() {
    InstantHide(Showed);
    if (MenuControl::Instance) MenuControl::Instance->AddPart(*this);
    if (appearOnStart) Appear(true);
}

void AppearMenuPart::SetPosition(engine::Vec2 p) {
    if (!rect) return;
    rect->SetAnchoredPosition(p);
    if (!engine::TraceOn()) return;
    // Where the panel now stands, so a slide (and two that overlap) can be followed frame by frame.
    const char* place = "between";
    if (p == appearPosition)
        place = "shown";
    else if (p == ParkingPlace())
        place = "parked";
    else if (p == hidePosition)
        place = "hidden";
    engine::Emit(
        "panel",
        {{"panel", gameObject().name()}, {"x", p.x}, {"y", p.y}, {"Showed", Showed}, {"place", place}});
}

void AppearMenuPart::InstantHide(bool isHide) {
    SetPosition(isHide ? appearPosition : ParkingPlace());
}

void AppearMenuPart::Appear(bool isAppaear) {
    if (isAppaear == Showed) return;
    StartRoutine(AppearEnumerator(isAppaear));
    Showed = isAppaear;
    if (engine::TraceOn())
        engine::Emit(
            "menu", {{"action", isAppaear ? "panel_shown" : "panel_hidden"}, {"panel", gameObject().name()}});
}

void AppearMenuPart::PingPong() {
    Appear(!Showed);
}

engine::Routine AppearMenuPart::AppearEnumerator(bool isAppear) {
    float t = 0;
    const engine::Vec2 start = isAppear ? hidePosition : appearPosition;
    const engine::Vec2 end = isAppear ? appearPosition : hidePosition;
    for (;;) {
        t += engine::DeltaTime() / timeToAppear;
        SetPosition(Blend(start, end, t));
        co_await engine::EndOfFrame();
        if (!(t < 1)) break;
    }
    if (!isAppear) SetPosition(ParkingPlace());
}

void LeftRightBoble::Awake() {
    _rect = GetComponent<engine::UIRect>();
    for (engine::Transform* t = &transform(); t; t = t->parent()) {
        if (auto* part = t->gameObject().GetComponent<AppearMenuPart>()) {
            _part = part;
            break;
        }
    }
    const engine::Vec2 p = _rect ? _rect->AnchoredPosition() : engine::Vec2{};
    _startPosition = p + engine::Vec2{-25, 0};
    _endPosition = p + engine::Vec2{25, 0};
    StartRoutine(Bobble());
}

engine::Routine LeftRightBoble::Bobble() {
    float t = 0;
    bool back = false;
    for (;;) {
        // A panel that is gone counts as shown: the decoration goes with it anyway.
        if (!_part || _part->Showed) {
            if (t > 1) back = true;
            float a = 0.8f * engine::DeltaTime();
            if (t < 0)
                back = false;
            else if (back)
                a = -a;
            t += a;
            if (_rect) _rect->SetAnchoredPosition(Blend(_startPosition, _endPosition, t));
        }
        co_await engine::NextFrame();
    }
}

}  // namespace fc
