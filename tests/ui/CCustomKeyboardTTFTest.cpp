// The keyboard text field with synthetic touches, typed text and keyboard notifications pushed
// through the input-method dispatcher.
#include <string>
#include <vector>

#include "engine/events/IMEDispatcher.h"
#include "tests/ui/UiDrawables.h"
#include "tests/ui/UiTestFixture.h"
#include "ui/CCustomKeyboardTTF.h"

using namespace engine;

namespace {

// Drives the keyboard field from outside, as a user and the platform would: taps and keys go
// through the test harness, while text and keyboard notifications go through the shared
// input-method dispatcher. A tap attaches the field, starts its blink and lifts the screen layer
// if the field lies too low; closing it, by whatever route, undoes this and passes the text to the
// listeners. Screen provider, keyboard hook and dispatcher are shared beyond a single test, so the
// fixture installs them before the field is created and clears them afterwards.
IMEDispatcher* ime() { return IMEDispatcher::sharedDispatcher(); }
// The length is in bytes, so a two-byte character must be passed in one call to arrive whole.
void Type(const std::string& text) { ime()->dispatchInsertText(text.data(), text.size()); }

class CCustomKeyboardTTFTest : public uitest::SceneFixture {
 public:
  void SetUp() override {
    uitest::SceneFixture::SetUp();
    screen = Layer::create();
    scene->addChild(screen);
    // The provider is asked for the layer to be lifted. It and the hook below capture this object,
    // which is why TearDown has to clear both.
    CCustomKeyboardTTF::SetCurrentScreenProvider([this] { return screen; });
    ime()->setKeyboardHook([this](bool open) { keyboardOpen = open; });
    keyboard = CCustomKeyboardTTF::createKeyboardTTF("Nama", Size(324, 40), TextHAlignment::LEFT, "", 24);
    ASSERT_NE(keyboard, nullptr);
    // Gets one entry per closing, so its size tells how often the field closed as well as with
    // which text.
    keyboard->AddListener([this](const std::string& text) { closedWith.push_back(text); });
    screen->addChild(keyboard);
    field = keyboard->GetTextField();
    PlaceField(200);
  }
  void TearDown() override {
    // Cleared before the base class takes the scene down, so that nothing released there can call
    // into this object through the lambdas.
    CCustomKeyboardTTF::SetCurrentScreenProvider(nullptr);
    ime()->setKeyboardHook(nullptr);
    uitest::SceneFixture::TearDown();
  }
  // Centres the field horizontally with its bottom edge at `bottom`.
  void PlaceField(float bottom) {
    // With the anchor at the bottom middle, the y position is the bottom edge itself, which is the
    // height that decides about lifting the screen.
    field->setAnchorPoint(Vec2(0.5f, 0.0f));
    field->setPosition(320, bottom);
  }
  // Half of the 300 by 40 field is added to its world origin. World coordinates include the lift
  // of the screen, so a tap still hits the field after it has moved up.
  Vec2 FieldCentre() const { return field->getWorldBoundingBox().origin + Vec2(150, 20); }
  void TapField() { h.tap(FieldCentre()); }

  Layer* screen = nullptr;
  CCustomKeyboardTTF* keyboard = nullptr;
  TextFieldTTF* field = nullptr;
  bool keyboardOpen = false;
  std::vector<std::string> closedWith;
};

// A box of 324 yields a field of 300, 24 less in width, with the height unchanged.
TEST_F(CCustomKeyboardTTFTest, FieldIsNarrowerThanItsBoxAndStartsEmptyAndWhite) {
  EXPECT_EQ(field->getDimensions(), Size(300, 40));
  EXPECT_EQ(field->getString(), "");
  EXPECT_EQ(field->getPlaceHolder(), "Nama");
  EXPECT_EQ(field->getInputTextColor(), Color4B(255, 255, 255, 255));
  EXPECT_EQ(field->getColorSpaceHolder(), Color4B(255, 255, 255, 255));
  EXPECT_FALSE(keyboard->IsAttached());
}

TEST_F(CCustomKeyboardTTFTest, TapOpensBlinksAndLiftsTheScreenTypingCountsDownClosingHandsTheTextOver) {
  Label* counter = uitest::SystemLabel("16");
  keyboard->SetCounterLabel(counter);

  TapField();
  mark();
  EXPECT_TRUE(keyboard->IsAttached());
  EXPECT_TRUE(keyboardOpen);
  EXPECT_TRUE(keyboard->IsBlinking());
  // The bottom edge is raised to 0.44 of the screen height: 422.4 - 200 gives a lift of 222.4.
  const float shift = 0.44f * 960 - 200;
  ASSERT_EQ(keyboard->GetScreenShifts().size(), 1u);
  EXPECT_FLOAT_EQ(keyboard->GetScreenShifts()[0], shift);
  at(0.25);
  EXPECT_NEAR(screen->getPositionY(), shift, 0.01f);
  // The blink dips to 144 at 0.25 s and is back at full at 0.5 s, so one cycle takes half a
  // second.
  EXPECT_EQ(field->getOpacity(), 144);
  at(0.5);
  EXPECT_EQ(field->getOpacity(), 255);

  Type("B");
  EXPECT_EQ(field->getString(), "B");
  // The counter shows what is left of the default limit of 16, and deleting gives the character
  // back.
  EXPECT_EQ(counter->getString(), "15");
  Type("u");
  EXPECT_EQ(counter->getString(), "14");
  ime()->dispatchDeleteBackward();
  EXPECT_EQ(field->getString(), "B");
  EXPECT_EQ(counter->getString(), "15");

  at(0.6);
  TapField();  // a second tap on the field closes the keyboard
  mark();
  EXPECT_FALSE(keyboard->IsAttached());
  EXPECT_FALSE(keyboardOpen);
  EXPECT_FALSE(keyboard->IsBlinking());
  EXPECT_EQ(field->getOpacity(), 255);
  EXPECT_EQ(closedWith, std::vector<std::string>{"B"});
  EXPECT_TRUE(keyboard->GetScreenShifts().empty());
  at(0.25);
  EXPECT_NEAR(screen->getPositionY(), 0.0f, 0.01f);
  // This ends 0.85 s after closing, off the half-second cycle, so a blink still running would show
  // a lower opacity.
  h.advance(0.6f);
  EXPECT_EQ(field->getOpacity(), 255);  // the blink stopped
}

// The boundary case: with the bottom edge exactly on the line the lift would be 0, and then no
// shift is recorded at all.
TEST_F(CCustomKeyboardTTFTest, FieldAboveTheKeyboardLineNeverMovesTheScreen) {
  PlaceField(0.44f * 960);
  TapField();
  EXPECT_TRUE(keyboard->IsAttached());
  EXPECT_TRUE(keyboard->GetScreenShifts().empty());
  h.advance(0.5f);
  EXPECT_EQ(screen->getPosition(), Vec2::ZERO);
}

TEST_F(CCustomKeyboardTTFTest, TheLengthLimitHolds) {
  keyboard->SetMaxLength(3);
  Label* counter = uitest::SystemLabel("3");
  keyboard->SetCounterLabel(counter);
  TapField();
  for (const char* c : {"a", "b", "c"}) Type(c);
  EXPECT_EQ(field->getString(), "abc");
  EXPECT_EQ(counter->getString(), "0");
  Type("d");
  EXPECT_EQ(field->getString(), "abc");
  EXPECT_EQ(counter->getString(), "0");

  // An input-method word that would overrun the limit is refused whole.
  ime()->dispatchDeleteBackward();
  ime()->dispatchDeleteBackward();
  // One character is left and three arrive, four against a limit of 3. Nothing is inserted, not
  // even the two that would fit.
  Type("xyz");
  EXPECT_EQ(field->getString(), "a");
  EXPECT_EQ(counter->getString(), "2");
  // Limit and counter go by characters, not bytes: the field now holds three bytes but two
  // characters, so 3 - 2 = 1 remains.
  Type("\xC3\xA9");  // one character of two bytes
  EXPECT_EQ(field->getCharCount(), 2);
  EXPECT_EQ(counter->getString(), "1");
}

// By default the newline acts as the end of input: it closes the field and is not part of the
// text. The text survives closing, so the second half continues from "ok" and ends with the
// newline kept.
TEST_F(CCustomKeyboardTTFTest, NewlineClosesUnlessAllowedThenItIsKept) {
  TapField();
  Type("ok\n");
  EXPECT_EQ(field->getString(), "ok");
  EXPECT_FALSE(keyboard->IsAttached());
  EXPECT_EQ(closedWith, std::vector<std::string>{"ok"});

  keyboard->SetAllowNewline(true);
  TapField();
  Type("\n");
  EXPECT_TRUE(keyboard->IsAttached());
  EXPECT_EQ(field->getString(), "ok\n");
}

TEST_F(CCustomKeyboardTTFTest, TouchesOutsideCloseAndPassThrough) {
  int below = 0;
  auto* listener = EventListenerTouchOneByOne::create();
  // Counts the touches that get past the field. It claims every touch without looking at the
  // position, so a count of 0 means that the field swallowed the tap.
  listener->onTouchBegan = [&](Touch*, Event*) {
    ++below;
    return true;
  };
  h.director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);

  TapField();
  EXPECT_EQ(below, 0);  // the field's touch is swallowed
  EXPECT_TRUE(keyboard->IsAttached());
  h.tap(Vec2(20, 900));
  EXPECT_FALSE(keyboard->IsAttached());
  // The tap that closes the field is not swallowed, so whatever lies below reacts to the same tap.
  EXPECT_EQ(below, 1);
  EXPECT_EQ(closedWith.size(), 1u);
}

// Whether a release counts as a tap is decided by where the finger ends, not where it went down.
// Unattached, leaving the field means that nothing opens; attached, the same drag closes it like
// an outside touch.
TEST_F(CCustomKeyboardTTFTest, DraggingOffTheFieldCancelsThePress) {
  h.touchBegan(0, FieldCentre());
  h.touchMoved(0, Vec2(20, 900));
  h.touchEnded(0, Vec2(20, 900));
  EXPECT_FALSE(keyboard->IsAttached());
  h.advance(0.5f);
  EXPECT_NEAR(field->getScaleX(), 1.0f, 1e-3f);  // bounced back

  // While attached, a drag off the field ends by closing it.
  TapField();
  h.touchBegan(0, FieldCentre());
  h.touchMoved(0, Vec2(20, 900));
  h.touchEnded(0, Vec2(20, 900));
  EXPECT_FALSE(keyboard->IsAttached());
}

TEST_F(CCustomKeyboardTTFTest, BackAndMenuKeysClose) {
  // The field is opened anew for each key, so two closings must be reported in total.
  for (KeyCode key : {KeyCode::KEY_BACK, KeyCode::KEY_MENU}) {
    TapField();
    ASSERT_TRUE(keyboard->IsAttached());
    h.keyReleased(key);
    EXPECT_FALSE(keyboard->IsAttached());
  }
  EXPECT_EQ(closedWith.size(), 2u);
}

TEST_F(CCustomKeyboardTTFTest, KeyboardNotificationsTrackTheKeyboardAndItsHidingClosesTheField) {
  IMEKeyboardNotificationInfo info;
  info.duration = 0.4f;
  // The dispatcher reaches the field even when it is not attached; it must then ignore the
  // notification, or a keyboard opened for another field would change its state.
  ime()->dispatchKeyboardWillShow(info);
  EXPECT_FALSE(keyboard->IsKeyboardShowing());  // only while attached

  TapField();
  ime()->dispatchKeyboardWillShow(info);
  EXPECT_TRUE(keyboard->IsKeyboardShowing());
  ime()->dispatchKeyboardDidShow(info);
  EXPECT_FALSE(keyboard->IsKeyboardShowing());
  h.advance(0.3f);
  const float lifted = screen->getPositionY();
  EXPECT_GT(lifted, 0);

  ime()->dispatchKeyboardWillHide(info);
  EXPECT_TRUE(keyboard->IsKeyboardHiding());
  // The will-hide notification only marks the keyboard as hiding. It is the did-hide that closes
  // the field, reports the text once and sends the screen back, which has arrived 0.4 s later.
  ime()->dispatchKeyboardDidHide(info);
  mark();
  EXPECT_FALSE(keyboard->IsKeyboardHiding());
  EXPECT_FALSE(keyboard->IsAttached());
  EXPECT_EQ(closedWith.size(), 1u);
  EXPECT_TRUE(keyboard->GetScreenShifts().empty());
  at(0.4);
  EXPECT_NEAR(screen->getPositionY(), 0.0f, 0.01f);
}

TEST_F(CCustomKeyboardTTFTest, GoingAwayPutsTheScreenBack) {
  TapField();
  h.advance(0.3f);
  EXPECT_GT(screen->getPositionY(), 0);
  // Removed while still attached, without being closed first. Once the next frame has let it go,
  // the keyboard and field pointers must not be used, so the checks below look only at the screen,
  // the dispatcher and the hook.
  keyboard->removeFromParent();
  h.step();  // the autorelease pool lets it go
  mark();
  at(0.25);
  EXPECT_NEAR(screen->getPositionY(), 0.0f, 0.01f);
  EXPECT_FALSE(ime()->isAnyDelegateAttachedWithIME());
  EXPECT_FALSE(keyboardOpen);
}

}  // namespace
