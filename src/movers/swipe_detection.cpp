// The swipe recogniser.
//
// What it must do: follow one gesture at a time (the first touch on a mobile platform, mouse button 0
// elsewhere) from where it began, and when its displacement gets strictly longer than `deadZone` raise the
// static swipe event once with one unit direction (right or left when |dx| > |dy| strictly, else up or
// down), then forget the gesture until a new touch or press begins. Releasing or cancelling before the
// dead zone is passed raises nothing and clears the gesture.
//
// Assumptions: the listener list is static and shared by every instance, including those of earlier loads
// of the scene; each instance adds its own (empty) `SwipeDetect` on its first frame and never removes it.
//
// Data structure: the listener list is a vector of (Ref to the owning component, callback). Notifying
// skips listeners whose component is gone, and `AddListener` first drops them, so across any number of
// scene reloads the list never holds more entries than there are live components plus the ones destroyed
// since the last addition, and a dead component's callback is never called.
#include "movers/swipe_detection.h"

#include <algorithm>
#include <cmath>

namespace fc {

// ------------------------------------------------------------------------------------------- listeners
void SwipeDetection::AddListener(engine::Ref<SwipeDetection> owner, OnSwipeInput callback) {
    swipeEvent.erase(
        std::remove_if(swipeEvent.begin(), swipeEvent.end(), [](const Listener& l) { return !l.owner; }),
        swipeEvent.end());
    swipeEvent.push_back({owner, std::move(callback)});
}

std::size_t SwipeDetection::ListenerCount() {
    return swipeEvent.size();
}

void SwipeDetection::ClearListeners() {
    swipeEvent.clear();
}

// ------------------------------------------------------------------------------------------- hooks
void SwipeDetection::Start() {
    isMobile = engine::GetInput().isMobile;
    AddListener(this, [this](engine::Vec2 direction) { SwipeDetect(direction); });
}

void SwipeDetection::Update() {
    const engine::InputState& input = engine::GetInput();
    if (isMobile) {
        if (!input.touches.empty()) {
            const engine::Touch& touch = input.touches.front();
            if (touch.phase == engine::TouchPhase::Began) {
                isSwiping = true;
                tapPosition = touch.position;
            } else if (touch.phase == engine::TouchPhase::Canceled) {
                ResetSwipe();
            } else if (touch.phase == engine::TouchPhase::Ended) {
                ResetSwipe();
            }
        }
    } else {
        if (input.mouseDown) {
            isSwiping = true;
            tapPosition = {input.mousePosition.x, input.mousePosition.y};
        } else if (input.mouseUp) {
            ResetSwipe();
        }
    }
    CheckSwipe();
}

// ------------------------------------------------------------------------------------------- recognition
void SwipeDetection::SwipeDetect(engine::Vec2 /*direction*/) {}

void SwipeDetection::CheckSwipe() {
    const engine::InputState& input = engine::GetInput();
    swipeDelta = {0, 0};
    if (isSwiping) {
        if (!isMobile && input.mouseHeld) {
            swipeDelta = engine::Vec2{input.mousePosition.x, input.mousePosition.y} - tapPosition;
        } else if (!input.touches.empty()) {
            swipeDelta = input.touches.front().position - tapPosition;
        }
    }
    if (swipeDelta.Length() > deadZone) {
        const bool hasListeners = std::any_of(swipeEvent.begin(), swipeEvent.end(),
                                              [](const Listener& l) { return bool(l.owner); });
        if (hasListeners) {
            engine::Vec2 direction;
            if (std::abs(swipeDelta.x) > std::abs(swipeDelta.y))
                direction = swipeDelta.x > 0 ? engine::Vec2{1, 0} : engine::Vec2{-1, 0};
            else
                direction = swipeDelta.y > 0 ? engine::Vec2{0, 1} : engine::Vec2{0, -1};
            ++swipes;
            if (engine::TraceOn()) engine::Emit("swipe", {{"x", direction.x}, {"y", direction.y}});
            // A snapshot: a listener may add listeners; those hear the next swipe.
            const std::vector<Listener> listeners = swipeEvent;
            for (const Listener& l : listeners)
                if (l.owner && l.callback) l.callback(direction);
        }
        ResetSwipe();
    }
}

void SwipeDetection::ResetSwipe() {
    isSwiping = false;
    tapPosition = {0, 0};
    swipeDelta = {0, 0};
}

}  // namespace fc
