#include "config_store/store_edit.h"

#include <algorithm>
#include <vector>

#include "config_store/name_index.h"
#include "config_store/store_lines.h"
#include "config_store/text_escape.h"

namespace config_store {

namespace {

// The lines from one header up to the next header or the end of the text.
struct HeaderSpan {
    std::size_t header; // index of the header line
    std::size_t end;    // index of the line after the last one under it
};

// A section of the text: each header that names it, in file order.
struct FileSection {
    std::string name;
    std::vector<std::size_t> spans; // indices into the spans of the text
};

// A new line placed after line `after`. A changed line is the old one removed and
// its new text inserted right after it.
struct Insertion {
    std::size_t after;
    std::string text;
};

class TextEditor {
public:
    explicit TextEditor(std::string_view text);

    void apply(const SectionChange& change);
    std::string result();

private:
    template <typename Visit>
    void forEachKeyLine(const FileSection& section, Visit visit) const;
    void eraseSection(const FileSection& section);
    void changeKeys(const FileSection& section, const SectionChange& change);
    void replaceValue(std::size_t line, std::string_view value);
    void appendSection(const SectionChange& change);
    void appendKeyLine(std::string& out, const KeyChange& key) const;

    std::size_t m_textSize = 0;
    std::string_view m_byteOrderMark;
    std::string_view m_lineEnd = "\n"; // for new lines
    std::vector<StoreLine> m_lines;
    std::vector<LineMeaning> m_meanings; // one per line
    std::vector<HeaderSpan> m_spans;
    std::vector<FileSection> m_sections;
    NameIndex m_index; // of m_sections

    std::vector<bool> m_removed; // one per line
    std::vector<Insertion> m_insertions;
    std::string m_appended; // new sections, for the end of the text
};

TextEditor::TextEditor(std::string_view text)
    : m_textSize(text.size())
    , m_byteOrderMark(byteOrderMarkOf(text)) {
    text.remove_prefix(m_byteOrderMark.size());
    while (!text.empty()) {
        const StoreLine line = nextStoreLine(text);
        const LineMeaning meaning = classifyLine(line.content);
        if (meaning.kind == LineKind::Header) {
            if (!m_spans.empty()) {
                m_spans.back().end = m_lines.size();
            }
            std::string name = unescape(meaning.name);
            auto position =
                m_index.find(name, [this](std::size_t i) { return m_sections[i].name; });
            if (!position) {
                position = m_sections.size();
                m_index.add(name, *position);
                m_sections.push_back(FileSection{std::move(name), {}});
            }
            m_sections[*position].spans.push_back(m_spans.size());
            m_spans.push_back(HeaderSpan{m_lines.size(), 0});
        }
        m_lines.push_back(line);
        m_meanings.push_back(meaning);
    }
    if (!m_spans.empty()) {
        m_spans.back().end = m_lines.size();
    }
    if (!m_lines.empty() && m_lines.front().raw.ends_with("\r\n")) {
        m_lineEnd = "\r\n";
    }
    m_removed.assign(m_lines.size(), false);
}

template <typename Visit>
void TextEditor::forEachKeyLine(const FileSection& section, Visit visit) const {
    for (const std::size_t span : section.spans) {
        for (std::size_t line = m_spans[span].header + 1; line < m_spans[span].end; ++line) {
            if (m_meanings[line].kind == LineKind::Key) {
                visit(line, span == section.spans.front());
            }
        }
    }
}

void TextEditor::apply(const SectionChange& change) {
    const auto position =
        m_index.find(change.name(), [this](std::size_t i) { return m_sections[i].name; });
    if (position && !change.erased()) {
        changeKeys(m_sections[*position], change);
        return;
    }
    if (position) {
        eraseSection(m_sections[*position]);
    }
    if (change.exists()) {
        appendSection(change);
    }
}

void TextEditor::eraseSection(const FileSection& section) {
    for (const std::size_t span : section.spans) {
        m_removed[m_spans[span].header] = true;
    }
    forEachKeyLine(section, [this](std::size_t line, bool) { m_removed[line] = true; });
}

void TextEditor::changeKeys(const FileSection& section, const SectionChange& change) {
    const std::vector<KeyChange>& keys = change.keys();
    if (keys.empty()) {
        return;
    }
    std::vector<bool> found(keys.size(), false);
    std::size_t lastOfFirstSpan = m_spans[section.spans.front()].header;
    forEachKeyLine(section, [&](std::size_t line, bool inFirstSpan) {
        if (inFirstSpan) {
            lastOfFirstSpan = line;
        }
        const auto position = change.find(unescape(m_meanings[line].name));
        if (!position) {
            return;
        }
        const KeyChange& key = keys[*position];
        if (key.erased) {
            m_removed[line] = true; // every line of it, so no later duplicate takes over
        } else if (!found[*position]) {
            replaceValue(line, *key.value); // only the first line counts on reading
        }
        found[*position] = true;
    });
    // A key erased and set again is new, as in the store: spelled anew, placed last.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].value && (keys[i].erased || !found[i])) {
            std::string text;
            appendKeyLine(text, keys[i]);
            m_insertions.push_back(Insertion{lastOfFirstSpan, std::move(text)});
        }
    }
}

// Keeps the line up to its value (indentation, the name as spelled, blanks after
// the '=') and its line end.
void TextEditor::replaceValue(std::size_t line, std::string_view value) {
    const StoreLine& old = m_lines[line];
    const std::string_view oldValue = m_meanings[line].value;
    const std::size_t blanks = std::min(oldValue.find_first_not_of(" \t"), oldValue.size());
    std::string text(
        old.raw.substr(0, static_cast<std::size_t>(oldValue.data() - old.raw.data()) + blanks));
    appendEscaped(text, value, FieldKind::Value);
    text += old.raw.substr(old.content.size());
    m_removed[line] = true;
    m_insertions.push_back(Insertion{line, std::move(text)});
}

void TextEditor::appendSection(const SectionChange& change) {
    m_appended += m_lineEnd; // an empty line before each section; dropped at the start
    m_appended += '[';
    appendEscaped(m_appended, change.name(), FieldKind::SectionName);
    m_appended += ']';
    m_appended += m_lineEnd;
    for (const KeyChange& key : change.keys()) {
        if (key.value) {
            appendKeyLine(m_appended, key);
        }
    }
}

void TextEditor::appendKeyLine(std::string& out, const KeyChange& key) const {
    appendEscaped(out, key.name, FieldKind::KeyName);
    out += '=';
    appendEscaped(out, *key.value, FieldKind::Value);
    out += m_lineEnd;
}

std::string TextEditor::result() {
    std::stable_sort(m_insertions.begin(), m_insertions.end(),
                     [](const Insertion& a, const Insertion& b) { return a.after < b.after; });
    std::size_t size = m_textSize + m_appended.size();
    for (const Insertion& insertion : m_insertions) {
        size += insertion.text.size();
    }
    std::string out;
    out.reserve(size + m_lineEnd.size());
    out += m_byteOrderMark;
    bool wroteLine = false;
    bool lineOpen = false; // the last line written has no line end yet
    const auto put = [&](std::string_view text) {
        if (lineOpen) {
            // After a lone CR only the LF is missing, so the CR stays a line end.
            out += out.back() == '\r' ? std::string_view("\n") : m_lineEnd;
        }
        out += text;
        wroteLine = true;
        lineOpen = text.back() != '\n';
    };
    auto insertion = m_insertions.begin();
    for (std::size_t line = 0; line < m_lines.size(); ++line) {
        if (!m_removed[line]) {
            put(m_lines[line].raw);
        }
        for (; insertion != m_insertions.end() && insertion->after == line; ++insertion) {
            put(insertion->text);
        }
    }
    if (!m_appended.empty()) {
        put(std::string_view(m_appended).substr(wroteLine ? 0 : m_lineEnd.size()));
    }
    if (m_byteOrderMark.empty() && out.starts_with(kByteOrderMark)) {
        // A line that began with the mark's bytes is first now, and reading would drop
        // them as a mark: a mark of its own keeps them part of the line.
        out.insert(0, kByteOrderMark);
    }
    return out;
}

} // namespace

std::string editStoreText(std::string_view text, const ChangeSet& changes) {
    TextEditor editor(text);
    for (const SectionChange& change : changes.sections()) {
        editor.apply(change);
    }
    return editor.result();
}

} // namespace config_store
