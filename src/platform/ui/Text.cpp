/*
 * Holds a label's raw text and turns it on demand into styled runs and tag-free text. Setters only
 * store values; runs() and plainText() call Refresh, which parses again if the text, colour, bold
 * or rich-text setting differs from the last parse. The parser walks the text once, keeping a
 * stack of colours and a count of open bold tags.
 */
#include "platform/ui/Text.h"

#include <cctype>

namespace brim {

void Text::Describe(Fields& f) {
  f.Field("text", text_);
  f.Field("fontSize", fontSize);
  DescribeGraphic(f);
  f.Enum("alignment", alignment, TextAnchorNames());
  f.Field("bold", bold);
  f.Field("richText", richText);
}

void Text::Methods(MethodTable& m) {
  m.AddString("SetText", [this](const std::string& s) { SetText(s); });
}

// Returns a reference into the cache, so a later call after a change rewrites what it refers to.
const std::vector<TextRun>& Text::runs() const {
  Refresh();
  return runs_;
}

const std::string& Text::plainText() const {
  Refresh();
  return plain_;
}

void Text::Refresh() const {
  // Anything new that affects the runs must join this comparison, or stale runs will be returned.
  // Font size and alignment are left out because runs do not store them.
  if (parsed_ && parsedText_ == text_ && parsedColor_ == color && parsedBold_ == bold && parsedRich_ == richText)
    return;
  parsed_ = true;
  parsedText_ = text_;
  parsedColor_ = color;
  parsedBold_ = bold;
  parsedRich_ = richText;
  if (richText) {
    runs_ = ParseRichText(text_, color, bold);
  } else {
    runs_.clear();
    if (!text_.empty()) runs_.push_back({text_, color, bold});
  }
  plain_.clear();
  for (auto& r : runs_) plain_ += r.text;
}

bool Text::ParseHexColor(std::string_view hex, Color* out) {
  if (hex.empty() || hex[0] != '#') return false;
  hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return false;
  // Alpha starts at 1 for the six-digit form. "#FF8000" gives 1, 128 / 255 (about 0.5) and 0, with
  // alpha still 1. On failure, out is left untouched.
  float ch[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < hex.size(); i += 2) {
    int v = 0;
    for (size_t j = i; j < i + 2; ++j) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(hex[j])));
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    ch[i / 2] = static_cast<float>(v) / 255.0f;
  }
  *out = {ch[0], ch[1], ch[2], ch[3]};
  return true;
}

namespace {
std::string Lower(std::string_view s) {
  std::string o(s);
  for (auto& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return o;
}
}  // namespace

// textStart marks the first character not yet emitted. For "a<b>b</b>c" the runs are a plain "a",
// a bold "b" and a plain "c". Colour and bold are tracked apart, so their closing tags may cross.
std::vector<TextRun> Text::ParseRichText(std::string_view s, Color base, bool baseBold) {
  std::vector<TextRun> runs;
  std::vector<Color> colors;
  int boldDepth = 0;
  auto emit = [&](std::string_view piece) {
    if (piece.empty()) return;
    Color c = colors.empty() ? base : colors.back();
    bool b = baseBold || boldDepth > 0;
    if (!runs.empty() && runs.back().color == c && runs.back().bold == b)
      runs.back().text += piece;
    else
      runs.push_back({std::string(piece), c, b});
  };
  size_t i = 0, textStart = 0;
  while (i < s.size()) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    size_t close = s.find('>', i + 1);
    size_t nextOpen = s.find('<', i + 1);
    if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
      ++i;  // a lone '<' is text
      continue;
    }
    // Lower-casing makes tag names and hex digits match in either case.
    std::string tag = Lower(s.substr(i + 1, close - i - 1));
    bool known = true;
    Color parsed;
    if (tag == "b") {
      emit(s.substr(textStart, i - textStart));
      ++boldDepth;
    } else if (tag == "/b" && boldDepth > 0) {
      emit(s.substr(textStart, i - textStart));
      --boldDepth;
    } else if (tag == "/color" && !colors.empty()) {
      emit(s.substr(textStart, i - textStart));
      colors.pop_back();
    } else if (tag.starts_with("color=")) {
      std::string_view v = std::string_view(tag).substr(6);
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      known = ParseHexColor(v, &parsed);
      if (known) {
        // Text before the tag is emitted first, while the old colour is still on top of the stack.
        emit(s.substr(textStart, i - textStart));
        colors.push_back(parsed);
      }
    } else {
      known = false;
    }
    if (known) {
      i = close + 1;
      textStart = i;
    } else {
      // textStart stays put, so an unknown tag remains in the pending text and is shown.
      ++i;
    }
  }
  emit(s.substr(textStart));
  return runs;
}

}  // namespace brim
