// The engine's text field and input-method dispatcher on their own: placeholder display, refusals,
// UTF-8 deletes and one attached field at a time.
#include <string>

#include "engine/events/IMEDispatcher.h"
#include "engine/scene/TextFieldTTF.h"
#include "tests/ui/UiTestFixture.h"

using namespace engine;

namespace {

// Each method answers true to refuse the operation, so returning false lets the field go ahead.
// Attaching and deleting follow the two flags, while inserting vetoes exactly the text "x" and
// lets other text in.
class RefusingDelegate : public TextFieldDelegate {
 public:
  bool onTextFieldAttachWithIME(TextFieldTTF*) override { return refuseAttach; }
  bool onTextFieldInsertText(TextFieldTTF*, const char* text, size_t length) override {
    // The comparison uses the given length and does not rely on a terminator.
    return std::string(text, length) == "x";
  }
  bool onTextFieldDeleteBackward(TextFieldTTF*, const char*, size_t) override { return refuseDelete; }
  bool refuseAttach = false;
  bool refuseDelete = false;
};

class TextFieldTTFTest : public uitest::SceneFixture {};

TEST_F(TextFieldTTFTest, ShowsThePlaceholderOnlyWhileEmpty) {
  TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("Nama", Size(200, 30), TextHAlignment::LEFT, "", 20);
  ASSERT_NE(field, nullptr);
  field->setColorSpaceHolder(Color4B(10, 10, 10, 255));
  field->setTextColor(Color4B(200, 0, 0, 255));
  // Reading through a Label pointer gives the text on display, placeholder included.
  const Label* shown = field;
  EXPECT_EQ(shown->getString(), "Nama");
  EXPECT_EQ(shown->getTextColor(), Color4B(10, 10, 10, 255));
  field->setString("Adi");
  EXPECT_EQ(shown->getString(), "Adi");
  EXPECT_EQ(shown->getTextColor(), Color4B(200, 0, 0, 255));
  EXPECT_EQ(field->getString(), "Adi");
}

TEST_F(TextFieldTTFTest, DelegateRefusalsAndUtf8Deletes) {
  IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
  TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("", Size::ZERO, TextHAlignment::LEFT, "", 20);
  RefusingDelegate delegate;
  field->setDelegate(&delegate);

  delegate.refuseAttach = true;
  EXPECT_FALSE(field->attachWithIME());
  ime->dispatchInsertText("a", 1);  // nobody attached: dropped
  EXPECT_EQ(field->getString(), "");

  delegate.refuseAttach = false;
  ASSERT_TRUE(field->attachWithIME());
  ime->dispatchInsertText("x", 1);
  // Five bytes but three characters, since each é takes two. The "x" before it was refused, so
  // nothing precedes them.
  ime->dispatchInsertText("\xC3\xA9t\xC3\xA9", 5);
  EXPECT_EQ(field->getString(), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(field->getCharCount(), 3);
  // A delete takes off a whole character: both bytes of the last é go, and a lone \xC3 would be a
  // broken string.
  ime->dispatchDeleteBackward();
  EXPECT_EQ(field->getString(), "\xC3\xA9t");
  delegate.refuseDelete = true;
  ime->dispatchDeleteBackward();
  EXPECT_EQ(field->getString(), "\xC3\xA9t");

  // A second field takes the keyboard over; the first no longer hears typing.
  TextFieldTTF* other = TextFieldTTF::textFieldWithPlaceHolder("", Size::ZERO, TextHAlignment::LEFT, "", 20);
  // The first field is never detached by hand; attaching the second one has to do it.
  ASSERT_TRUE(other->attachWithIME());
  EXPECT_FALSE(field->isAttachedWithIME());
  ime->dispatchInsertText("b", 1);
  EXPECT_EQ(other->getString(), "b");
  EXPECT_EQ(field->getString(), "\xC3\xA9t");
  EXPECT_TRUE(other->detachWithIME());
  EXPECT_FALSE(ime->isAnyDelegateAttachedWithIME());
  // The delegate is a local of this test, so the field must drop its pointer before it goes out of
  // scope.
  field->setDelegate(nullptr);
}

}  // namespace
