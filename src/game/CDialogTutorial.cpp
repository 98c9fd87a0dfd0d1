/*
 * Shows either a single page about one tile or challenge, or the how-to-play guide in three steps.
 * initTutorial builds the shared board, figure and close button, then branches: a type with an
 * entry in kPages gets its picture and text and is done, while the guide gets a title and a "next"
 * button that MCB_Next uses to walk through the steps. Several tutorial dialogs can lie on the
 * same parent, so MainButton and OnKeyBack look among the siblings for the topmost one still open,
 * not just at their own object.
 */
#include "game/CDialogTutorial.h"

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/CPuzzleHUD.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

namespace {
// Page finds an entry by its distance from K_TUTORIAL_TYPE_ALPHABET, so the order must match the
// enum up to K_TUTORIAL_TYPE_CHALLENGE_4TILES. A type added in between needs its entry at the same
// place, or later types show the wrong page.
const CDialogTutorial::SPage kPages[] = {
    {"ui_tutorial_icon_alphabet.png", "hati-hati cuy!\nini item pengecoh,\njangan sampe\nke pencet ya!"},
    {"ui_tutorial_icon_bomb.png", "Hati-hati cuy!\nJangan sampe\nkena bom yah,\nbahaya!"},
    {"ui_tutorial_icon_coin_single.png", "kumpulin coin\nsebanyak-banyaknya\nbuat beli energy!"},
    {"ui_tutorial_icon_coin_multi.png",
     "Bisa di pencet\nberkali-kali,\nbuat nambah coin.\nCoin bisa\ndi pake buat\nbeli energy!"},
    {"ui_tutorial_icon_score_single.png", "Buat nambah\nscore lu!"},
    {"ui_tutorial_icon_score_multi.png", "Bisa di pencet\nberkali-kali,\nbuat nambah score!"},
    {"ui_tutorial_icon_heart.png", "Buat nambah energy,\nsupaya lu bisa\ntetep main."},
    {"ui_tutorial_2tiles.png", "Hati-hati cuy!\nAda 2 huruf\nyang turun bersamaan,\nPilih satu yang tepat!"},
    {"ui_tutorial_3tiles.png", "Hati-hati cuy!\nAda 3 huruf\nyang turun bersamaan,\nPilih satu yang tepat!"},
    {"ui_tutorial_4tiles.png", "Hati-hati cuy!\nAda 4 huruf\nyang turun bersamaan,\nPilih satu yang tepat!"},
};
const CDialogTutorial::SPage kHowToPlay[CDialogTutorial::HOW_TO_PLAY_STEPS] = {
    {"ui_tutorial_cara0.png", "1. Pencet tombol start\nuntuk memulai"},
    {"ui_tutorial_cara1.png", "2. Lihat soal yang\ntertera"},
    {"ui_tutorial_cara2.png", "3. Tap huruf yang tepat\nsesuai dengan soal"},
};
// The same steps where a keyboard plays too.
const CDialogTutorial::SPage kHowToPlayKeyboard[CDialogTutorial::HOW_TO_PLAY_STEPS] = {
    {"ui_tutorial_cara0.png", "1. Pencet tombol start\natau tombol 1-4"},
    {"ui_tutorial_cara1.png", "2. Lihat soal yang\ntertera"},
    {"ui_tutorial_cara2.png", "3. Tap atau ketik huruf\nyang tepat sesuai soal"},
};
// Chosen at each call, and both tables have the same number of steps, so a step number is valid in
// either.
const CDialogTutorial::SPage* HowToPlaySteps() {
  return CDialogTutorial::KeyboardHints() ? kHowToPlayKeyboard : kHowToPlay;
}
// Where the second and third step pictures sit (the first sits with the title page layout).
constexpr float kStepPictureY[CDialogTutorial::HOW_TO_PLAY_STEPS] = {439, 355, 375};

// Cuts off the fraction: 424 at a scale of 1.5 is 282.67 and becomes 282.
float Whole(float points) { return static_cast<float>(static_cast<int>(points)); }
}  // namespace

bool CDialogTutorial::s_bKeyboardHints = false;

const CDialogTutorial::SPage* CDialogTutorial::Page(K_TUTORIAL_TYPE type) {
  // Types outside the range give null instead of reading past the table; initTutorial relies on
  // this to tell guide and page apart.
  if (type < K_TUTORIAL_TYPE_ALPHABET || type > K_TUTORIAL_TYPE_CHALLENGE_4TILES) return nullptr;
  return &kPages[type - K_TUTORIAL_TYPE_ALPHABET];
}

// Clamps the step so that the reference is always valid: -1 gives the first step and 5 gives the
// third.
const CDialogTutorial::SPage& CDialogTutorial::HowToPlayStep(int step) {
  if (step < 0) step = 0;
  if (step >= HOW_TO_PLAY_STEPS) step = HOW_TO_PLAY_STEPS - 1;
  return HowToPlaySteps()[step];
}

CDialogTutorial* CDialogTutorial::createDialog(K_TUTORIAL_TYPE type) {
  auto* dialog = new (std::nothrow) CDialogTutorial();
  // The && keeps initTutorial from being called on a null dialog when the allocation failed.
  return engine::finishCreate(dialog, dialog && dialog->initTutorial(type));
}

bool CDialogTutorial::initTutorial(K_TUTORIAL_TYPE type) {
  const SPage* page = Page(type);
  // Checked before anything is built, so an unknown type fails early. Past this point a null page
  // can only mean the how-to-play guide.
  if (type != K_TUTORIAL_TYPE_HOW_TO_PLAY && !page) {
    engine::log("[CDialogTutorial] no page for tutorial type %d", static_cast<int>(type));
    return false;
  }
  if (!initDialog("ui_tutorial", static_cast<uint8_t>(DARKEN_LAYER_ALPHA))) return false;
  m_eType = type;
  m_iStep = 0;
  // Layout numbers are divided by the dialog's scale: at a scale of 2, the position 178, 139
  // becomes 89, 69.5.
  const float s = m_fScale;
  CCustomUI* ui = CCustomUI::getInstance();

  m_pcBoardSprite = CPuzzleHUD::CreateFrameSprite("ui_tutorial_board.png");
  // Opacity and colour set on the board reach its children too, so the whole page fades as one.
  m_pcBoardSprite->setCascadeOpacityEnabled(true);
  m_pcBoardSprite->setCascadeColorEnabled(true);
  m_pcCentre->addChild(m_pcBoardSprite);
  const float width = m_pcBoardSprite->getContentSize().width;

  engine::Sprite* character = CPuzzleHUD::CreateFrameSprite("ui_tutorial_zubo.png");
  const engine::Size characterSize = character->getContentSize();
  // Puts the figure in the lower right corner: its right edge is 40 / s inside the board and its
  // bottom 8 / s below the board's edge.
  character->setPosition(width - characterSize.width / 2 - 40 / s, characterSize.height / 2 - 8 / s);
  m_pcBoardSprite->addChild(character, 1);

  m_pcCloseButton = BounceButton("ui_tutorial_button_oke.png", [this] { MCB_Close(); });
  engine::Menu* menu = engine::Menu::create({m_pcCloseButton});
  menu->setPosition(0, 0);
  m_pcBoardSprite->addChild(menu, 2);

  if (page) {
    m_pcCloseButton->setPosition(178 / s, 139 / s);
    // The challenge pictures are wide rows of tiles: they go under the text instead of above it.
    const bool challenge = type >= K_TUTORIAL_TYPE_CHALLENGE_2TILES;
    m_pcStepPicture = CPuzzleHUD::CreateFrameSprite(page->m_szPicture);
    // A challenge has its picture at 424 and its text at 694; the other pages have the picture at
    // 644 and the text at 424.
    m_pcStepPicture->setPosition(width / 2, Whole((challenge ? 424 : 644) / s));
    m_pcBoardSprite->addChild(m_pcStepPicture);
    m_pcStepLabel = CCustomUI::CreateLabel(page->m_szText, ui->m_fdTutorialText);
    m_pcStepLabel->setPosition(width / 2, Whole((challenge ? 694 : 424) / s));
    m_pcBoardSprite->addChild(m_pcStepLabel);
    return true;
  }

  m_pcCloseButton->setPosition(158 / s, 110 / s);
  // It has the same position as the "next" button, so only one of the two may be visible; MCB_Next
  // swaps them at the last step.
  m_pcCloseButton->setVisible(false);
  m_pcNextButton = BounceButton("ui_tutorial_button_lanjut.png", [this] { MCB_Next(); });
  m_pcNextButton->setPosition(158 / s, 110 / s);
  menu->addChild(m_pcNextButton);
  engine::Label* title = CCustomUI::CreateLabel("Cara Memulai Permainan", ui->m_fdTutorialTitle);
  title->setPosition(width / 2, 740 / s);
  m_pcBoardSprite->addChild(title);
  m_pcStepLabel = CCustomUI::CreateLabel(HowToPlayStep(0).m_szText, ui->m_fdTutorialAccent);
  m_pcStepLabel->setPosition(width / 2, 666 / s);
  m_pcBoardSprite->addChild(m_pcStepLabel);
  ShowStepPicture(HowToPlayStep(0).m_szPicture, kStepPictureY[0] / s);
  return true;
}

void CDialogTutorial::ShowStepPicture(const char* frame, float y) {
  // The old picture has to go before the pointer is overwritten, or it would stay on the board
  // under the new one. On the first call there is none yet.
  if (m_pcStepPicture) m_pcStepPicture->removeFromParent();
  m_pcStepPicture = CPuzzleHUD::CreateFrameSprite(frame);
  m_pcStepPicture->setPosition(m_pcBoardSprite->getContentSize().width / 2, y);
  m_pcBoardSprite->addChild(m_pcStepPicture);
}

void CDialogTutorial::MCB_Next() {
  // Only the how-to-play page has steps, and its last step has no "next".
  if (m_bClosing || !m_pcNextButton || m_iStep >= HOW_TO_PLAY_STEPS - 1) return;
  ++m_iStep;
  m_pcStepLabel->setString(HowToPlayStep(m_iStep).m_szText);
  ShowStepPicture(HowToPlayStep(m_iStep).m_szPicture, kStepPictureY[m_iStep] / m_fScale);
  // With three steps, m_iStep runs 0, 1, 2, and the second tap brings the swap to the close
  // button.
  if (m_iStep == HOW_TO_PLAY_STEPS - 1) {
    m_pcNextButton->setVisible(false);
    m_pcNextButton->setEnabled(false);
    m_pcCloseButton->setVisible(true);
  }
  PlaySound(TAP_SOUND);
}

void CDialogTutorial::MCB_Close() {
  // False means no fade was started by this call, so no tap sound is played for it.
  if (!FadeOutAndRemove()) return;
  PlaySound(TAP_SOUND);
}

// Starts with this dialog unless it is closing, then lets each later open sibling take its place.
// With pages A and B both open, asking A gives B's button; if all are closing the result is null.
engine::Node* CDialogTutorial::MainButton() const {
  const CDialogTutorial* top = m_bClosing ? nullptr : this;
  if (const engine::Node* parent = getParent()) {
    for (engine::Node* child : parent->getChildren()) {
      auto* page = dynamic_cast<const CDialogTutorial*>(child);
      if (page && !page->IsClosing()) top = page;
    }
  }
  if (!top) return nullptr;
  // Single pages have no "next" button, and on the guide's last step it is hidden; both cases lead
  // to the close button.
  if (top->m_pcNextButton && top->m_pcNextButton->isVisible()) return top->m_pcNextButton;
  return top->m_pcCloseButton;
}

// Closes one page per key press, the topmost open one, even when the call arrives at a page below
// it. The guide can be left this way at any step, not only at the last.
void CDialogTutorial::OnKeyBack() {
  CDialogTutorial* top = m_bClosing ? nullptr : this;
  if (engine::Node* parent = getParent()) {
    for (engine::Node* child : parent->getChildren()) {
      auto* page = dynamic_cast<CDialogTutorial*>(child);
      if (page && !page->IsClosing()) top = page;  // children run bottom to top
    }
  }
  // Closing waits until the loop is over, so the list of children is not changed while it is being
  // walked.
  if (top) top->MCB_Close();
}
