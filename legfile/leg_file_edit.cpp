// Writing changed numbers back into the user's leg file: only those bytes
// change, and the file is replaced safely or not at all.
#include "legfile/leg_file_edit.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <toml++/toml.h>

#include "legfile/leg_file.h"
#include "text/file_lock.h"
#include "text/input_file.h"
#include "text/replacing_file.h"

namespace {

struct Line {
    size_t begin;    // first character
    size_t end;      // the line ending's first character
    size_t next;     // the next line's first character
};

// A byte-order mark (as older Windows editors save UTF-8) is no part of
// the first line: it is kept, and the line read after it.
size_t TextStart(const std::string& text) { return text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; }

std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t at = TextStart(text);
    while (at < text.size()) {
        size_t newline = text.find('\n', at);
        size_t next = newline == std::string::npos ? text.size() : newline + 1;
        size_t end = newline == std::string::npos ? text.size() : newline;
        if (end > at && text[end - 1] == '\r') --end;
        lines.push_back({at, end, next});
        at = next;
    }
    return lines;
}

// Which lines begin inside a value that spans lines: a multi-line string
// or array. What such a line holds is the value's text, never a table or
// a key, however much it looks like one.
class ValueSpans {
public:
    std::vector<bool> LinesInside(const std::string& text, const std::vector<Line>& lines) {
        std::vector<bool> inside;
        for (const Line& line : lines) {
            inside.push_back(quote_ != 0 || depth_ > 0);
            Scan(text, line.begin, line.end);
        }
        return inside;
    }

private:
    void Scan(const std::string& text, size_t at, size_t end) {
        // At the top, a line that starts with '[' is a table's header.
        if (quote_ == 0 && depth_ == 0) {
            size_t first = at;
            while (first < end && (text[first] == ' ' || text[first] == '\t')) ++first;
            if (first < end && text[first] == '[') return;
        }
        for (size_t i = at; i < end; ++i) {
            const char c = text[i];
            if (quote_ != 0) {
                if (quote_ == '"' && c == '\\') {
                    ++i;
                } else if (c == quote_ && text.compare(i, 3, std::string(3, quote_)) == 0) {
                    // Up to two more quotes just before the closing three
                    // belong to the string.
                    i += 2;
                    while (i + 1 < end && text[i + 1] == quote_) ++i;
                    quote_ = 0;
                }
            } else if (c == '#') {
                return;
            } else if (c == '"' || c == '\'') {
                if (text.compare(i, 3, std::string(3, c)) == 0) {
                    quote_ = c;
                    i += 2;
                } else {
                    i = OneLineStringEnd(text, i, end);
                }
            } else if (c == '[') {
                ++depth_;
            } else if (c == ']' && depth_ > 0) {
                --depth_;
            }
        }
    }

    // The closing quote of a one-line string, or the line's end.
    static size_t OneLineStringEnd(const std::string& text, size_t open, size_t end) {
        for (size_t i = open + 1; i < end; ++i) {
            if (text[open] == '"' && text[i] == '\\') ++i;
            else if (text[i] == text[open]) return i;
        }
        return end;
    }

    char quote_ = 0;  // the quote of an open multi-line string
    int depth_ = 0;   // arrays open across lines
};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

size_t SkipSpaces(const std::string& text, size_t at, size_t end) {
    while (at < end && IsSpace(text[at])) ++at;
    return at;
}

// The table a header line opens ("[ servo . hip ]" is "servo.hip"), or
// false for a line that is no header.
bool TableOf(const std::string& text, const Line& line, std::string& table) {
    size_t at = SkipSpaces(text, line.begin, line.end);
    if (at == line.end || text[at] != '[') return false;
    size_t close = text.find(']', at);
    if (close == std::string::npos || close > line.end) return false;
    table.clear();
    for (size_t i = at + 1; i < close; ++i) {
        if (!IsSpace(text[i]) && text[i] != '[') table += text[i];
    }
    return true;
}

// The bare key a line gives a value, and where its value starts; false for
// a line that gives none.
bool KeyOf(const std::string& text, const Line& line, std::string& key, size_t& valueAt) {
    size_t at = SkipSpaces(text, line.begin, line.end);
    if (at == line.end || text[at] == '#' || text[at] == '[') return false;
    size_t equals = text.find('=', at);
    if (equals == std::string::npos || equals > line.end) return false;
    size_t keyEnd = equals;
    while (keyEnd > at && IsSpace(text[keyEnd - 1])) --keyEnd;
    key = text.substr(at, keyEnd - at);
    valueAt = SkipSpaces(text, equals + 1, line.end);
    return true;
}

// Where the value that starts at `at` ends on its line, or npos when it
// goes on past the line (a multi-line array or string).
size_t ValueEnd(const std::string& text, size_t at, size_t end) {
    if (at == end) return at;
    const char first = text[at];
    if (first == '"' || first == '\'') {
        if (text.compare(at, 3, std::string(3, first)) == 0) return std::string::npos;
        for (size_t i = at + 1; i < end; ++i) {
            if (first == '"' && text[i] == '\\') {
                ++i;
            } else if (text[i] == first) {
                return i + 1;
            }
        }
        return std::string::npos;
    }
    if (first == '[' || first == '{') {
        const char close = first == '[' ? ']' : '}';
        int depth = 0;
        char quote = 0;
        for (size_t i = at; i < end; ++i) {
            const char c = text[i];
            if (quote) {
                if (c == '\\' && quote == '"') ++i;
                else if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '#') {
                return std::string::npos;
            } else if (c == first) {
                ++depth;
            } else if (c == close && --depth == 0) {
                return i + 1;
            }
        }
        return std::string::npos;
    }
    size_t i = at;
    while (i < end && !IsSpace(text[i]) && text[i] != '#') ++i;
    return i;
}

std::string PulseText(const ServoSetting& s) {
    return "[" + std::to_string(s.valueAtZero) + ", " + std::to_string(s.valueAtFull) + "]";
}

// The TOML a text reads as, or false.
bool ReadToml(const std::string& text, toml::table& root) {
    try {
        root = toml::parse(text);
        return true;
    } catch (const toml::parse_error&) {
        return false;
    }
}

// Whether edited reads as exactly what original reads as with the changes
// made: the new values in their tables and nothing else different. A
// change that landed anywhere else (inside a string that looks like a
// table, say) fails this, not only one that breaks the file.
bool ReadsBackAsChanged(const std::string& original, const std::string& edited,
                        const std::vector<LegFileChange>& changes) {
    toml::table expected, got;
    if (!ReadToml(original, expected) || !ReadToml(edited, got)) return false;
    for (const LegFileChange& change : changes) {
        toml::table value;
        if (!ReadToml("v = " + change.value, value)) return false;
        toml::table* table = &expected;
        size_t at = 0;
        while (!change.table.empty() && at <= change.table.size()) {
            size_t dot = change.table.find('.', at);
            if (dot == std::string::npos) dot = change.table.size();
            const std::string name = change.table.substr(at, dot - at);
            auto [it, added] = table->emplace<toml::table>(name);
            (void)added;
            table = it->second.as_table();
            if (!table) return false;
            at = dot + 1;
        }
        value.get("v")->visit([&](const auto& node) { table->insert_or_assign(change.key, node); });
    }
    return expected == got;
}

}  // namespace

std::vector<LegFileChange> CalibrationChanges(const LegDescription& before, Joint joint, const ServoSetting& fitted,
                                              const JointRange* range, const char* unitsKey) {
    const std::string name = before.NameOf(joint);
    const ServoSetting old = before.servos[joint] ? *before.servos[joint] : ServoSetting{};
    const bool hadServo = before.servos[joint].has_value();
    std::vector<LegFileChange> changes;
    if (!hadServo || old.valueAtZero != fitted.valueAtZero || old.valueAtFull != fitted.valueAtFull) {
        changes.push_back({"servo." + name, unitsKey, PulseText(fitted)});
    }
    if (!hadServo || old.invert != fitted.invert) {
        changes.push_back({"servo." + name, "invert", fitted.invert ? "true" : "false"});
    }
    if (!hadServo || old.offset != fitted.offset) {
        changes.push_back({"servo." + name, "offset", std::to_string(fitted.offset)});
    }
    if (range && range->min != before.ranges[joint].min) {
        changes.push_back({name, "min", std::to_string(range->min)});
    }
    if (range && range->max != before.ranges[joint].max) {
        changes.push_back({name, "max", std::to_string(range->max)});
    }
    return changes;
}

namespace {

// Where a change's key stands in the text: its value's span when the key
// is there, else where a new key line goes when its table is.
struct KeyPlace {
    bool found = false;
    size_t valueAt = 0, valueEnd = 0;
    bool tableSeen = false;
    size_t insertAt = 0;
};

bool PlaceOf(const std::string& text, const std::vector<Line>& lines, const std::vector<bool>& insideValue,
             const LegFileChange& change, KeyPlace& place, std::string& error) {
    bool inTable = change.table.empty();
    place.tableSeen = inTable;
    size_t lastKeyEnd = std::string::npos, headerNext = TextStart(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        if (insideValue[n]) continue;
        std::string opened;
        if (TableOf(text, line, opened)) {
            inTable = opened == change.table;
            if (inTable) {
                place.tableSeen = true;
                headerNext = line.next;
            }
            continue;
        }
        std::string key;
        size_t valueAt = 0;
        if (!inTable || !KeyOf(text, line, key, valueAt)) continue;
        // A new key goes after this one's value, however many lines that
        // takes.
        size_t last = n;
        while (last + 1 < lines.size() && insideValue[last + 1]) ++last;
        lastKeyEnd = lines[last].next;
        if (key != change.key) continue;
        const size_t valueEnd = ValueEnd(text, valueAt, line.end);
        if (valueEnd == std::string::npos) {
            error = "cannot replace the value of " + change.table + "." + change.key + " in place: it goes on past its line";
            return false;
        }
        place.found = true;
        place.valueAt = valueAt;
        place.valueEnd = valueEnd;
        return true;
    }
    place.insertAt = lastKeyEnd != std::string::npos ? lastKeyEnd : headerNext;
    return true;
}

// The edits of one file: values replaced in place, key lines inserted into
// tables that are there, new tables appended at the end.
class LegTextEdits {
public:
    explicit LegTextEdits(const std::string& text)
        : text_(text), ending_(text.find("\r\n") != std::string::npos ? "\r\n" : "\n") {}

    void Replace(size_t begin, size_t end, const std::string& value) { edits_.push_back({begin, {end, value}}); }

    void Insert(size_t at, const std::string& key, const std::string& value) {
        // A file that ends without a line break gets one first.
        const bool unended = at == text_.size() && !text_.empty() && text_.back() != '\n';
        edits_.push_back({at, {at, (unended ? ending_ : "") + KeyLine(key, value)}});
    }

    // Keys of one new table stay together: a later table's header has not
    // been written yet when every change of one table comes in a row.
    void Append(const std::string& table, const std::string& key, const std::string& value) {
        bool known = false;
        for (const std::string& t : appendedTables_) known = known || t == table;
        if (!known) {
            appendedTables_.push_back(table);
            appended_ += ending_ + "[" + table + "]" + ending_;
        }
        appended_ += KeyLine(key, value);
    }

    // Applied from the end, so that earlier offsets stay right.
    std::string Result() const {
        std::vector<std::pair<size_t, std::pair<size_t, std::string>>> edits = edits_;
        std::stable_sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::string edited = text_;
        for (const auto& e : edits) edited.replace(e.first, e.second.first - e.first, e.second.second);
        if (!appended_.empty()) {
            if (!edited.empty() && edited.back() != '\n') edited += ending_;
            edited += appended_.substr(edited.empty() ? ending_.size() : 0);
        }
        return edited;
    }

private:
    std::string KeyLine(const std::string& key, const std::string& value) const {
        return key + " = " + value + ending_;
    }

    const std::string& text_;
    const std::string ending_;
    std::vector<std::pair<size_t, std::pair<size_t, std::string>>> edits_;  // (begin, (end, text))
    std::string appended_;
    std::vector<std::string> appendedTables_;
};

}  // namespace

bool EditLegText(const std::string& text, const std::vector<LegFileChange>& changes, std::string& edited,
                 std::string& error, const EditedTextCheck& readsBack) {
    const std::vector<Line> lines = SplitLines(text);
    const std::vector<bool> insideValue = ValueSpans().LinesInside(text, lines);
    LegTextEdits edits(text);
    for (const LegFileChange& change : changes) {
        KeyPlace place;
        if (!PlaceOf(text, lines, insideValue, change, place, error)) return false;
        if (place.found) {
            edits.Replace(place.valueAt, place.valueEnd, change.value);
        } else if (place.tableSeen) {
            edits.Insert(place.insertAt, change.key, change.value);
        } else {
            edits.Append(change.table, change.key, change.value);
        }
    }
    edited = edits.Result();
    // The result must read back as a leg file, and with exactly these
    // changes (ReadsBackAsChanged compares it with the original).
    LegSetup setup;
    std::string why;
    if (readsBack ? !readsBack(edited, why) : !ParseLegText(edited, "the edited leg file", setup, why)) {
        error = "cannot place the new values in this file's layout (" + why + ")";
        return false;
    }
    if (!ReadsBackAsChanged(text, edited, changes)) {
        error = "cannot place the new values in this file's layout: the edit would not read back as exactly them";
        return false;
    }
    return true;
}

namespace {

// The file a write-back changes: a symbolic link's target (the link stays
// a link), never one that is read-only or shared by hard links, whose
// replacement would write what its owner kept from writes, or leave the
// other names with the old numbers.
bool FileToEdit(const std::string& path, std::string& target, std::string& error, const std::string& kind) {
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::path resolved = fs::canonical(path, failed);
    if (failed) {
        error = path + ": cannot read the " + kind + ": " + failed.message();
        return false;
    }
    target = resolved.string();
    // A FIFO would hold the lock's open for ever: refused as the reader
    // refuses it, before anything opens it.
    if (RefuseSpecialFile(target, kind, error)) return false;
    const fs::file_status status = fs::status(resolved, failed);
    if (!failed && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        error = path + ": the " + kind + " is read-only; make it writable to save the calibration into it";
        return false;
    }
    const std::uintmax_t links = fs::hard_link_count(resolved, failed);
    if (!failed && links > 1) {
        error = path + ": the " + kind + " has " + std::to_string(links - 1) +
                " other hard link(s), which a safe write would part from it; calibrate a copy of it instead";
        return false;
    }
    return true;
}

bool WriteReplacing(const std::string& name, const std::string& modeOf, const std::string& bytes, std::string& why) {
    ReplacingFile out;
    if (!out.Open(name, why) || !out.KeepModeAndOwnerOf(modeOf, why)) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out.File()) == bytes.size();
    return out.Commit(!written, why);
}

}  // namespace

bool WriteLegFileChanges(const std::string& path, const std::vector<LegFileChange>& changes, std::string& error,
                         int lockWaitMs, const EditedTextCheck& readsBack, const std::string& kind) {
    std::string target;
    if (!FileToEdit(path, target, error, kind)) return false;
    std::string why;
    FileLock lock;
    if (!lock.Acquire(target, lockWaitMs, why)) {
        error = path + ": cannot lock the " + kind + " to write it: " + why;
        return false;
    }
    // Read as the leg is read, by the reader's own checks: no FIFO to
    // wait on, nothing larger than a leg file.
    std::string text;
    if (!ReadLegFileText(target, text, error, kind.c_str())) return false;
    std::string edited;
    if (!EditLegText(text, changes, edited, why, readsBack)) {
        error = path + ": " + why;
        return false;
    }
    if (!WriteReplacing(target + ".bak", target, text, why)) {
        error = path + ": cannot write the " + kind + ": " + why;
        return false;
    }
    // Whoever writes without the lock (an editor, a system without locks)
    // is seen here: the file must still be what this edit was made from.
    std::string now;
    if (!ReadLegFileText(target, now, why, kind.c_str()) || now != text) {
        error = path + ": the " + kind + " changed while it was being written; nothing was written, try again";
        return false;
    }
    if (!WriteReplacing(target, target, edited, why)) {
        error = path + ": cannot write the " + kind + ": " + why;
        return false;
    }
    return true;
}
