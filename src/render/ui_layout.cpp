// The canvas layout; see ui_layout.h.
#include "render/ui_layout.h"

#include <algorithm>

namespace render {

namespace {

void LayOut(engine::UIRect& r, const ScreenRect& parent, float scale, bool top, CanvasLayout& out) {
    const float pw = parent.width(), ph = parent.height();
    ScreenRect box;
    box.x0 = parent.x0 + r.anchorMin.x * pw + r.offsetMin.x * scale;
    box.y0 = parent.y0 + r.anchorMin.y * ph + r.offsetMin.y * scale;
    box.x1 = parent.x0 + r.anchorMax.x * pw + r.offsetMax.x * scale;
    box.y1 = parent.y0 + r.anchorMax.y * ph + r.offsetMax.y * scale;
    out.rects.push_back({&r, box, top});
    const engine::Transform& t = r.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        engine::GameObject& child = t.GetChild(i).gameObject();
        if (!child.activeInHierarchy() || child.IsDying()) continue;
        if (auto* cr = child.GetComponent<engine::UIRect>()) LayOut(*cr, box, scale, top, out);
    }
}

}  // namespace

const LaidOutRect* CanvasLayout::Find(const engine::UIRect* r) const {
    for (const LaidOutRect& l : rects)
        if (l.rect == r) return &l;
    return nullptr;
}

float CanvasScale(float widthPx, float heightPx) {
    return std::max(1e-4f,
                    std::min(widthPx / engine::UIRect::kCanvas.x, heightPx / engine::UIRect::kCanvas.y));
}

CanvasLayout LayoutCanvas(engine::Engine& engine, float widthPx, float heightPx) {
    return LayoutCanvas(engine.FindObjectsOfType<engine::UIRect>(), widthPx, heightPx);
}

CanvasLayout LayoutCanvas(const std::vector<engine::UIRect*>& rects, float widthPx, float heightPx) {
    CanvasLayout out;
    out.width = widthPx;
    out.height = heightPx;
    out.scale = CanvasScale(widthPx, heightPx);
    const ScreenRect window{0, 0, widthPx, heightPx};
    for (engine::UIRect* r : rects) {
        const engine::Transform* p = r->transform().parent();
        if (p && p->gameObject().GetComponent<engine::UIRect>()) continue;  // laid out with its parent
        LayOut(*r, window, out.scale, r->anchorMin.y >= 1 && r->anchorMax.y >= 1, out);
    }
    return out;
}

engine::Button* HitTestButton(const CanvasLayout& layout, engine::Vec2 p) {
    for (auto it = layout.rects.rbegin(); it != layout.rects.rend(); ++it) {
        if (!it->box.Contains(p)) continue;
        auto* b = it->rect->gameObject().GetComponent<engine::Button>();
        if (b && b->interactable && b->enabled) return b;
    }
    return nullptr;
}

}  // namespace render
