// What a program's visible widgets show, as the widget dump plugin (widget_dump/) writes it: one line a
// widget or part of one, tab-separated, with \\, \t, \n and \r escaped inside the fields:
//   kind  widget  parent  class  x  y  width  height  flags  text  [column texts of a row...]
// kind is "widget", "row" (of an item view: text is the path of first-column texts from the top),
// "section" (of a header) or "tab" (of a tab bar); the box is in screen pixels; class is the toolkit
// class the widget is or derives from. Widget flags: E enabled, F focused, A active window, C checked,
// D held down, S text selected; row and tab flags: S selected, K current, X expanded.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct DumpBox {
    int x = 0, y = 0, width = 0, height = 0;
    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
};

struct DumpLine {
    std::string kind;
    std::string widget;
    std::string parent;
    std::string className;
    DumpBox box;
    std::string flags;
    std::string text;
    std::vector<std::string> columns;

    bool Has(char flag) const { return flags.find(flag) != std::string::npos; }
};

class WidgetDump {
public:
    // The dump in the file; empty when there is none yet.
    static WidgetDump Read(const std::string& path)
    {
        WidgetDump dump;
        std::ifstream file(path, std::ios::binary);
        for (std::string line; std::getline(file, line);)
            if (auto parsed = Parse(line); !parsed.kind.empty())
                dump.m_lines.push_back(parsed);
        return dump;
    }

    const std::vector<DumpLine>& Lines() const { return m_lines; }
    bool Empty() const { return m_lines.empty(); }

    // Every line of the kind (and toolkit class, when given) whose text passes `match`.
    template <class Match>
    std::vector<const DumpLine*> All(const std::string& kind, const std::string& className, Match match) const
    {
        std::vector<const DumpLine*> found;
        for (const DumpLine& line : m_lines)
            if (line.kind == kind && (className.empty() || line.className == className) && match(line))
                found.push_back(&line);
        return found;
    }
    // The first widget of the class with exactly this text, or null.
    const DumpLine* Widget(const std::string& className, const std::string& text) const
    {
        const auto found = All("widget", className, [&text](const DumpLine& line) { return line.text == text; });
        return found.empty() ? nullptr : found.front();
    }
    // The first part of that kind ("row", "section", "tab") with exactly this text, or null.
    const DumpLine* Part(const std::string& kind, const std::string& text) const
    {
        const auto found = All(kind, "", [&text](const DumpLine& line) { return line.text == text; });
        return found.empty() ? nullptr : found.front();
    }
    // The widget that has the keyboard focus, or null.
    const DumpLine* Focused() const
    {
        const auto found = All("widget", "", [](const DumpLine& line) { return line.Has('F'); });
        return found.empty() ? nullptr : found.front();
    }
    // The top-level window with this title, or null.
    const DumpLine* Window(const std::string& title) const
    {
        const auto found = All("widget", "", [&title](const DumpLine& line) { return line.parent == "0" && line.text == title; });
        return found.empty() ? nullptr : found.front();
    }
    // The widgets of the class (any class when empty) inside the top-level window with that title.
    std::vector<const DumpLine*> WidgetsIn(const std::string& title, const std::string& className) const
    {
        const DumpLine* window = Window(title);
        std::vector<const DumpLine*> inside;
        for (const DumpLine* line : All("widget", className, [](const DumpLine&) { return true; }))
            if (window && line != window && TopLevelOf(*line) == window->widget)
                inside.push_back(line);
        return inside;
    }
    // The first widget of the class with this text inside the window with that title, or null.
    const DumpLine* WidgetIn(const std::string& title, const std::string& className, const std::string& text) const
    {
        for (const DumpLine* line : WidgetsIn(title, className))
            if (line->text == text)
                return line;
        return nullptr;
    }
    // The widget of the class nearest to the right of `label` on its row (the control a caption names).
    const DumpLine* RightOf(const DumpLine& label, const std::string& className) const
    {
        const DumpLine* best = nullptr;
        for (const DumpLine* line : All("widget", className, [](const DumpLine&) { return true; })) {
            const bool sameRow = line->box.y <= label.box.CentreY() && label.box.CentreY() < line->box.y + line->box.height;
            if (sameRow && line->box.x >= label.box.x + label.box.width / 2 && (!best || line->box.x < best->box.x))
                best = line;
        }
        return best;
    }
    // The widget of the class to the right of the label with this caption, or null.
    const DumpLine* Beside(const std::string& caption, const std::string& className) const
    {
        const DumpLine* label = Widget("QLabel", caption);
        return label ? RightOf(*label, className) : nullptr;
    }
    // The whole dump as text, for a failure message.
    std::string Text() const
    {
        std::ostringstream out;
        for (const DumpLine& line : m_lines) {
            out << line.kind << ' ' << line.className << ' ' << line.box.x << ',' << line.box.y << ' ' << line.box.width
                << 'x' << line.box.height << ' ' << line.flags << " \"" << line.text << '"';
            for (const std::string& column : line.columns)
                out << " | " << column;
            out << '\n';
        }
        return out.str();
    }

private:
    std::string TopLevelOf(const DumpLine& widget) const
    {
        std::string at = widget.widget;
        for (std::string parent = widget.parent; parent != "0";) {
            at = parent;
            const auto found = All("widget", "", [&parent](const DumpLine& line) { return line.widget == parent; });
            parent = found.empty() ? "0" : found.front()->parent;
        }
        return at;
    }

    static std::string Unescaped(const std::string& field)
    {
        std::string text;
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] != '\\' || i + 1 == field.size()) {
                text += field[i];
                continue;
            }
            const char next = field[++i];
            text += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
        return text;
    }

    static DumpLine Parse(const std::string& line)
    {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(Unescaped(line.substr(start, tab - start)));
        fields.push_back(Unescaped(line.substr(start)));
        DumpLine parsed;
        if (fields.size() < 10)
            return parsed;
        parsed.kind = fields[0];
        parsed.widget = fields[1];
        parsed.parent = fields[2];
        parsed.className = fields[3];
        parsed.box = DumpBox{std::stoi(fields[4]), std::stoi(fields[5]), std::stoi(fields[6]), std::stoi(fields[7])};
        parsed.flags = fields[8] == "-" ? std::string() : fields[8];
        parsed.text = fields[9];
        parsed.columns.assign(fields.begin() + 10, fields.end());
        return parsed;
    }

    std::vector<DumpLine> m_lines;
};

} // namespace testsupport
