#pragma once
// Text label. With richText on, the text may carry tags, which may nest:
//   <color=#RRGGBB>…</color>, <color=#RRGGBBAA>…</color>, <b>…</b>
// A tag that is not one of these (or a closing tag with nothing open) is shown as written;
// a tag left open runs to the end of the text.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/TextRun.h"

namespace brim {

class Text : public Graphic {
  BRIM_COMPONENT(Text)

 public:
  int fontSize = 32;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  bool richText = true;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;

  // The raw text, tags included.
  const std::string& text() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }
  // Styled runs and the text with its tags removed (the raw text when richText is off).
  const std::vector<TextRun>& runs() const;
  const std::string& plainText() const;

  // Splits tagged text into runs; untagged stretches get `base` and `baseBold`. Adjacent
  // stretches of the same style are merged; empty stretches are dropped.
  static std::vector<TextRun> ParseRichText(std::string_view text, Color base, bool baseBold);
  // Parses "#RRGGBB" or "#RRGGBBAA".
  static bool ParseHexColor(std::string_view hex, Color* out);

 private:
  void Refresh() const;
  std::string text_;
  // Parsed form, rebuilt when the text or its base style changes.
  mutable std::vector<TextRun> runs_;
  mutable std::string plain_;
  mutable std::string parsedText_;
  mutable Color parsedColor_;
  mutable bool parsedBold_ = false, parsedRich_ = false, parsed_ = false;
};

}  // namespace brim
