// Reads a layout file (the ".csb" names; JSON content, the format is in
// engine/README.md) into a tree of widgets and nodes: names, kinds, geometry,
// visibility, touchability, pictures, texts and children.
//
//   eng::Node* hud = eng::LayoutReader::load("GameLayer.csb");
//   if (hud) layer->addChild(hud, 3);
//
// A broken layout never crashes: a file that is not JSON, or has no "root" object,
// logs one line and gives nullptr; a wrong part inside (a child that is not an
// object, an unknown kind, a value of the wrong type, an unknown key) logs one line
// naming the file and the widget, and the rest of the tree still loads.
#pragma once

#include <string>

namespace eng {

class Node;

class LayoutReader {
public:
    // Loads a layout by asset name; the root node, autoreleased, or nullptr.
    static Node* load(const std::string& name);
    // The same from text in memory; `fileName` names it in log lines.
    static Node* loadFromText(const std::string& text, const std::string& fileName);
    // Starts decoding the pictures the layout file `name` names, in the background, for
    // a load to come (nothing is built). A missing or broken layout, or a picture it names
    // that is missing, is told now, once, as its load would tell it: a screen the session
    // may never show is still a broken install.
    static void prefetch(const std::string& name);
};

}  // namespace eng
