#include "game/app/UIUtils.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdarg>
#include <cstdio>
#include <optional>

#include "engine/actions/Action.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataCache.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"

namespace {

constexpr const char* kTag = "ui";

// Pre-order walk: the root, then each child's subtree in child order. An explicit
// stack, so a deep tree can't exhaust the call stack.
template <class Match>
eng::Node* seek(eng::Node* root, Match match) {
    if (!root) return nullptr;
    std::vector<eng::Node*> stack{root};
    while (!stack.empty()) {
        eng::Node* node = stack.back();
        stack.pop_back();
        if (match(node)) return node;
        const std::vector<eng::Node*>& children = node->getChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

eng::Button* findButton(eng::Node* root, const std::string& name, const char* what) {
    eng::Node* node = UIUtils::seekNodeByName(root, name);
    if (!node) {
        UIUtils::warnOnce("%s: no widget '%s' under '%s'", what, name.c_str(), root ? root->getName().c_str() : "(none)");
        return nullptr;
    }
    auto* button = dynamic_cast<eng::Button*>(node);
    if (!button) UIUtils::warnOnce("%s: widget '%s' is a %s, not a Button", what, name.c_str(), node->getKind());
    return button;
}

eng::Node* directChild(eng::Node* root, const std::string& name, const char* what) {
    eng::Node* child = root ? root->getChildByName(name) : nullptr;
    if (!child) {
        UIUtils::warnOnce("%s: '%s' has no direct child '%s'", what, root ? root->getName().c_str() : "(none)",
                 name.c_str());
    }
    return child;
}

// The member `key` of element `index` (from 1) of the root array of a JSON file.
// The lookup's outcome: the file could not be read or parsed, the member is not
// there, or it is (then handed to `use`).
enum class Lookup { NoJson, Missing, Found };

template <class Use>
Lookup lookupJson(const std::string& file, int index, const std::string& key, Use use) {
    std::optional<std::string> text = eng::FileUtils::getInstance().readText(file);   // logs a missing file
    if (!text) return Lookup::NoJson;
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text->c_str(), text->size());   // deep nesting can't exhaust the stack
    if (doc.HasParseError()) {
        ENG_LOGW(kTag, "%s: not JSON at offset %zu: %s", file.c_str(), doc.GetErrorOffset(),
                 rapidjson::GetParseError_En(doc.GetParseError()));
        return Lookup::NoJson;
    }
    // An index below 1 names no element (it would read before the array).
    if (!doc.IsArray() || index < 1 || static_cast<rapidjson::SizeType>(index) > doc.Size()) {
        ENG_LOGW(kTag, "%s: no element %d in the root array", file.c_str(), index);
        return Lookup::Missing;
    }
    const rapidjson::Value& element = doc[static_cast<rapidjson::SizeType>(index - 1)];
    if (!element.IsObject()) {
        ENG_LOGW(kTag, "%s: element %d is not an object", file.c_str(), index);
        return Lookup::Missing;
    }
    auto member = element.FindMember(key.c_str());
    if (member == element.MemberEnd() || !use(member->value)) {
        ENG_LOGW(kTag, "%s: element %d has no %s member '%s'", file.c_str(), index, use.kind, key.c_str());
        return Lookup::Missing;
    }
    return Lookup::Found;
}

}  // namespace

eng::Node* UIUtils::seekNodeByName(eng::Node* root, const std::string& name) {
    return seek(root, [&name](eng::Node* n) { return n->getName() == name; });
}

eng::Node* UIUtils::seekNodeByTag(eng::Node* root, int tag) {
    return seek(root, [tag](eng::Node* n) { return n->getTag() == tag; });
}

void UIUtils::warnOnce(const char* fmt, ...) {
    // A layout that lacks a widget lacks it every time a dialog is made of it.
    char line[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    if (eng::FileUtils::getInstance().firstReport(line)) ENG_LOGW(kTag, "%s", line);
}

void UIUtils::logMissingWidget(const char* layout, const char* kind, const std::string& name) {
    UIUtils::warnOnce("%s: no %s '%s'", layout, kind, name.c_str());
}

eng::Node* UIUtils::addDialogLayout(eng::Node* layer, const char* layout) {
    eng::Node* root = eng::LayoutReader::load(layout);   // the reader logs a broken file
    if (!root) return nullptr;
    layer->addChild(root);
    eng::Node* content = root->getChildByName("Panel_content");
    if (!content) warnOnce("%s: no panel 'Panel_content' under the root", layout);
    return content;
}

eng::Button* UIUtils::initButtonClick(eng::Node* root, const std::string& name, eng::ClickCallback handler) {
    eng::Button* button = findButton(root, name, "initButtonClick");
    if (button) button->addClickEventListener(std::move(handler));
    return button;
}

eng::Button* UIUtils::initButtonTouch(eng::Node* root, const std::string& name, eng::TouchEventCallback handler) {
    eng::Button* button = findButton(root, name, "initButtonTouch");
    if (button) button->addTouchEventListener(std::move(handler));
    return button;
}

eng::Button* UIUtils::initButtonRelease(eng::Node* root, const std::string& name, eng::ClickCallback handler) {
    eng::Button* button = findButton(root, name, "initButtonRelease");
    if (button) {
        button->addTouchEventListener([handler = std::move(handler)](eng::Node* sender, eng::TouchEventType type) {
            if (type == eng::TouchEventType::Ended) handler(sender);
        });
    }
    return button;
}

void UIUtils::showDialog(eng::Node* root, const std::string& name, float duration) {
    eng::Node* panel = directChild(root, name, "showDialog");
    if (!panel) return;
    if (!panel->isVisible()) panel->setVisible(true);
    panel->setScale(0);
    panel->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(duration, 1.0f)));
    root->setVisible(true);
}

void UIUtils::hideDialog(eng::Node* root, const std::string& name, float duration) {
    eng::Node* panel = directChild(root, name, "hideDialog");
    if (!panel) return;
    // The panel stays visible at scale 0, ready for the next showDialog.
    panel->runAction(eng::Sequence::create({
        eng::EaseBackIn::create(eng::ScaleTo::create(duration, 0.0f)),
        eng::CallFunc::create([root] { root->setVisible(false); }),
    }));
}

void UIUtils::hideDialogByMove(eng::Node* root, const std::string& name, eng::Vec2 offset, float duration) {
    eng::Node* panel = directChild(root, name, "hideDialogByMove");
    if (!panel) return;
    panel->runAction(eng::Sequence::create({
        eng::MoveBy::create(duration, offset),
        eng::CallFunc::create([root] { root->setVisible(false); }),
    }));
}

void UIUtils::showShakeAction(eng::Node* node, float scale, bool repeat) {
    if (!node) {
        ENG_LOGW(kTag, "showShakeAction: no node");
        return;
    }
    node->stopAllActions();
    const float wide = scale + 0.03f, narrow = scale - 0.03f;
    eng::Sequence* wobble = eng::Sequence::create({
        eng::ScaleTo::create(0.2f, narrow, wide),
        eng::ScaleTo::create(0.2f, scale),
        eng::ScaleTo::create(0.2f, wide, narrow),
        eng::ScaleTo::create(0.2f, scale),
        eng::ScaleTo::create(0.2f, narrow, wide),
        eng::ScaleTo::create(0.2f, scale),
        eng::ScaleTo::create(0.2f, wide, narrow),
        eng::ScaleTo::create(0.2f, scale),
        eng::CallFunc::create([node, scale] { node->setScale(scale); }),
    });
    if (repeat) {
        node->runAction(eng::RepeatForever::create(wobble));
    } else {
        node->runAction(wobble);
    }
}

void UIUtils::showPulseAction(eng::Node* node) {
    if (!node) {
        ENG_LOGW(kTag, "showPulseAction: no node");
        return;
    }
    node->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::ScaleTo::create(0.1f, 1.05f),
        eng::ScaleTo::create(0.1f, 1.0f),
        eng::ScaleTo::create(0.1f, 1.05f),
        eng::ScaleTo::create(0.1f, 1.0f),
        eng::DelayTime::create(0.5f),
    })));
}

void UIUtils::runShowAction(eng::Node* node) {
    if (!node) return;
    if (node->getParent()) node->getParent()->setVisible(true);
    node->setScale(0);
    node->setVisible(true);
    node->runAction(eng::EaseBounceOut::create(eng::ScaleTo::create(0.8f, 1.0f)));
}

void UIUtils::runEaseBounceAction(eng::Node* node) {
    if (!node) return;
    node->setScaleX(0);
    node->runAction(eng::Sequence::create({
        eng::DelayTime::create(0.4f),
        eng::EaseBounceOut::create(eng::ScaleTo::create(1.0f, 1.0f, 1.0f)),
    }));
}

void UIUtils::runShowCloseAction(eng::Node* node, eng::Node* other) {
    if (!node) return;
    eng::RefPtr<eng::Node> keepOther(other);   // `other` may go before the call runs
    node->runAction(eng::Sequence::create({
        eng::ScaleTo::create(0.1f, 0.0f),
        eng::DelayTime::create(0.2f),
        eng::CallFunc::create([node, keepOther] {
            eng::Node* parent = node->getParent();
            if (parent) parent->setVisible(false);
            node->setVisible(false);
            if (keepOther && keepOther->getParent()) keepOther->removeFromParent();
            if (parent) parent->removeFromParent();
        }),
    }));
}

void UIUtils::playMoveAction(eng::Node* node, eng::Vec2 offset) {
    if (!node) return;
    node->setPosition(node->getPosition() + offset);
    node->runAction(eng::EaseElasticOut::create(eng::MoveBy::create(1.0f, eng::Vec2(-offset.x, -offset.y))));
}

void UIUtils::playReMoveAction(eng::Node* node, eng::Vec2 offset) {
    if (!node) return;
    node->runAction(eng::MoveBy::create(0.3f, offset));
}

eng::Action* UIUtils::getEffectAction(int count, const std::vector<std::string>& frameNames, float delay, bool loop) {
    std::size_t n = count < 0 ? 0 : static_cast<std::size_t>(count);
    if (n > frameNames.size()) {
        ENG_LOGW(kTag, "getEffectAction: %d frames asked for, %zu named", count, frameNames.size());
        n = frameNames.size();
    }
    eng::Animate* animate =
        eng::Animate::create(std::vector<std::string>(frameNames.begin(), frameNames.begin() + static_cast<long>(n)),
                             delay);
    if (loop) return eng::RepeatForever::create(animate);
    return animate;
}

eng::Armature* UIUtils::getArmature(const std::string& name) {
    eng::ArmatureDataCache::getInstance().load(name + ".ExportJson");   // a loaded name is not read again
    return eng::Armature::create(name);
}

eng::ParticleSystem* UIUtils::playParticle(const std::string& file, eng::Vec2 position, eng::Node* parent) {
    eng::ParticleSystem* system = eng::ParticleSystem::create(file);
    system->setPosition(position);
    if (parent) {
        parent->addChild(system);
    } else {
        ENG_LOGW(kTag, "playParticle: '%s' has no parent to go to", file.c_str());
    }
    return system;
}

eng::ParticleSystem* UIUtils::createParticle(const std::string& file, eng::Node* parent, eng::Vec2 position) {
    return playParticle(file, position, parent);
}

eng::Scene* UIUtils::createScene(eng::Layer* layer) {
    eng::Scene* scene = eng::Scene::create();
    if (layer) {
        layer->setName("MyLayer");
        scene->addChild(layer);
    }
    return scene;
}

int UIUtils::getJsonIntData(const std::string& file, int index, const std::string& key) {
    int result = 0;
    struct {
        const char* kind = "int";
        int* out;
        bool operator()(const rapidjson::Value& v) const {
            if (!v.IsInt()) return false;
            *out = v.GetInt();
            return true;
        }
    } use{.out = &result};
    lookupJson(file, index, key, use);
    return result;
}

std::string UIUtils::getJsonStringData(const std::string& file, int index, const std::string& key) {
    std::string result;
    struct {
        const char* kind = "string";
        std::string* out;
        bool operator()(const rapidjson::Value& v) const {
            if (!v.IsString()) return false;
            out->assign(v.GetString(), v.GetStringLength());
            return true;
        }
    } use{.out = &result};
    if (lookupJson(file, index, key, use) == Lookup::NoJson) return "???";
    return result;
}
