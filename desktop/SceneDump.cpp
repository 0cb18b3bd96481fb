#include "desktop/SceneDump.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void number(Writer& w, const char* key, float v) {
    w.Key(key);
    // Three decimals; whole numbers as integers, so dumps read and diff plainly.
    const double rounded = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e15) {
        w.Int64(static_cast<long long>(rounded));
    } else {
        w.Double(rounded);
    }
}

void string(Writer& w, const char* key, const std::string& v) {
    w.Key(key);
    w.String(v.c_str(), static_cast<rapidjson::SizeType>(v.size()));
}

// The widget's own test for a touch (Widget::onTouchBegan), made at its centre: it
// takes touches, is enabled, it and every ancestor are visible, and it covers the
// point (a dialog still scaled to nothing, before its pop-in, covers none).
bool takesTouchesNow(const eng::Widget* widget) {
    return widget->isTouchEnabled() && widget->isEnabled() && widget->isVisibleInTree() &&
           widget->hitTest(worldCentre(widget));
}

void node(Writer& w, const eng::Node* n) {
    const auto* widget = dynamic_cast<const eng::Widget*>(n);
    w.StartObject();
    string(w, "name", n->getName());
    string(w, "kind", n->getKind());
    w.Key("visible");
    w.Bool(n->isVisible());
    w.Key("touchable");
    w.Bool(widget && takesTouchesNow(widget));
    number(w, "x", n->getPositionX());
    number(w, "y", n->getPositionY());
    number(w, "width", n->getContentSize().width);
    number(w, "height", n->getContentSize().height);
    number(w, "scaleX", n->getScaleX());
    number(w, "scaleY", n->getScaleY());
    w.Key("opacity");
    w.Int(n->getOpacity());
    if (widget) {
        if (!widget->getPictureName().empty()) string(w, "picture", widget->getPictureName());
        if (!widget->getString().empty()) string(w, "text", widget->getString());
    } else if (const auto* sprite = dynamic_cast<const eng::Sprite*>(n)) {
        if (!sprite->getPictureName().empty()) string(w, "picture", sprite->getPictureName());
    }
    w.Key("children");
    w.StartArray();
    for (const eng::Node* child : n->getChildren()) node(w, child);
    w.EndArray();
    w.EndObject();
}

// Drawing order: children below zero, the node, then the others.
void visitDrawn(eng::Node* n, const std::string& name, eng::Widget** found) {
    if (!n->isVisible()) return;
    const auto& children = n->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) visitDrawn(children[i], name, found);
    if (n->getName() == name) {
        if (auto* widget = dynamic_cast<eng::Widget*>(n)) *found = widget;
    }
    for (; i < children.size(); ++i) visitDrawn(children[i], name, found);
}

}  // namespace

std::string dumpScene(const eng::Node* root, unsigned long frame) {
    if (!root) root = eng::Director::getInstance().getRunningScene();
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.SetIndent(' ', 1);
    w.StartObject();
    w.Key("frame");
    w.Uint64(frame);
    w.Key("scene");
    if (root) {
        node(w, root);
    } else {
        w.Null();
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool writeSceneDump(const std::string& path, unsigned long frame) {
    const std::string text = dumpScene(nullptr, frame);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) ENG_LOGE("script", "dump '%s' could not be written", path.c_str());
    return ok;
}

eng::Widget* findTopmostWidget(eng::Node* root, const std::string& name) {
    if (!root) return nullptr;
    eng::Widget* found = nullptr;
    visitDrawn(root, name, &found);
    return found;
}

eng::Vec2 worldCentre(const eng::Node* n) {
    const eng::Size size = n->getContentSize();
    return n->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
}
