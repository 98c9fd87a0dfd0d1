#include "game/CDialogTutorial.h"

#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/CPuzzleHUD.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

namespace {
struct STutorialPage {
  const char* m_pcPicture;
  const char* m_pcText;
};
// Pages 1 to 10; the how-to-play page (0) has its own steps below.
const STutorialPage kPages[] = {
    {"", ""},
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
const char* const kStepTexts[] = {"1. Pencet tombol start\nuntuk memulai", "2. Lihat soal yang\ntertera",
                                  "3. Tap huruf yang tepat\nsesuai dengan soal"};
}  // namespace

CDialogTutorial* CDialogTutorial::createDialog(K_TUTORIAL_TYPE type) {
  CDialogTutorial* dialog = new (std::nothrow) CDialogTutorial();
  return engine::finishCreate(dialog, dialog && dialog->initTutorial(type));
}

void CDialogTutorial::PresentOn(engine::Node* screenLayer, K_TUTORIAL_TYPE type) {
  if (!screenLayer) return;
  if (CDialogTutorial* page = createDialog(type)) screenLayer->addChild(page, Z_ORDER, TAG);
}

bool CDialogTutorial::initTutorial(K_TUTORIAL_TYPE type) {
  if (type < K_TUTORIAL_TYPE_HOW_TO_PLAY || type > K_TUTORIAL_TYPE_CHALLENGE_4TILES) return false;
  if (!initPlayDialog("ui_tutorial", DARKEN_LAYER_ALPHA)) return false;
  const float s = m_fScale;
  CCustomUI* ui = CCustomUI::getInstance();
  m_eType = type;
  m_iStep = 0;
  m_pcBoardSprite = CPuzzleHUD::CreateFrameSprite("ui_tutorial_board.png");
  m_pcBoardSprite->setCascadeOpacityEnabled(true);
  m_pcBoardSprite->setCascadeColorEnabled(true);
  m_pcCentre->addChild(m_pcBoardSprite);
  const engine::Size board = m_pcBoardSprite->getContentSize();
  engine::Sprite* character = CPuzzleHUD::CreateFrameSprite("ui_tutorial_zubo.png");
  const engine::Size ch = character->getContentSize();
  character->setPosition(board.width - ch.width / 2 - 40 / s, ch.height / 2 - 8 / s);
  m_pcBoardSprite->addChild(character, 1);

  m_pcCloseButton = CreateButton("ui_tutorial_button_oke.png", [this] { MCB_Close(); });
  engine::Menu* menu = engine::Menu::create({m_pcCloseButton});
  menu->setPosition(0, 0);
  m_pcBoardSprite->addChild(menu, 2);
  const float cx = board.width / 2;
  if (type != K_TUTORIAL_TYPE_HOW_TO_PLAY) {
    m_pcCloseButton->setPosition(178 / s, 139 / s);
    const bool challenge = type >= K_TUTORIAL_TYPE_CHALLENGE_2TILES;
    // Whole points, rounded toward zero.
    const float pictureY = static_cast<float>(static_cast<int>((challenge ? 424 : 644) / s));
    const float textY = static_cast<float>(static_cast<int>((challenge ? 694 : 424) / s));
    engine::Sprite* picture = CPuzzleHUD::CreateFrameSprite(kPages[type].m_pcPicture);
    picture->setPosition(cx, pictureY);
    m_pcBoardSprite->addChild(picture);
    m_pcTextLabel = CCustomUI::CreateLabel(kPages[type].m_pcText, ui->m_fdTutorialText);
    m_pcTextLabel->setPosition(cx, textY);
    m_pcBoardSprite->addChild(m_pcTextLabel);
    return true;
  }
  m_pcCloseButton->setPosition(158 / s, 110 / s);
  m_pcCloseButton->setVisible(false);
  m_pcNextButton = CreateButton("ui_tutorial_button_lanjut.png", [this] { MCB_Next(); });
  m_pcNextButton->setPosition(158 / s, 110 / s);
  menu->addChild(m_pcNextButton);
  engine::Label* title = CCustomUI::CreateLabel("Cara Memulai Permainan", ui->m_fdTutorialTitle);
  title->setPosition(cx, 740 / s);
  m_pcBoardSprite->addChild(title);
  m_pcStepLabel = CCustomUI::CreateLabel(kStepTexts[0], ui->m_fdTutorialAccent);
  m_pcStepLabel->setPosition(cx, 666 / s);
  m_pcBoardSprite->addChild(m_pcStepLabel);
  ShowStepPicture("ui_tutorial_cara0.png", 439 / s);
  return true;
}

void CDialogTutorial::ShowStepPicture(const char* frame, float y) {
  if (m_pcStepPicture) m_pcStepPicture->removeFromParent();
  m_pcStepPicture = CPuzzleHUD::CreateFrameSprite(frame);
  m_pcStepPicture->setPosition(m_pcBoardSprite->getContentSize().width / 2, y);
  m_pcBoardSprite->addChild(m_pcStepPicture);
}

void CDialogTutorial::MCB_Next() {
  if (m_eType != K_TUTORIAL_TYPE_HOW_TO_PLAY || m_iStep >= 2) return;
  const float s = m_fScale;
  ++m_iStep;
  m_pcStepLabel->setString(kStepTexts[m_iStep]);
  if (m_iStep == 1) {
    ShowStepPicture("ui_tutorial_cara1.png", 355 / s);
  } else {
    ShowStepPicture("ui_tutorial_cara2.png", 375 / s);
    m_pcNextButton->setVisible(false);
    m_pcCloseButton->setVisible(true);
  }
  PlaySound("se_ui_tap.mp3");
}

void CDialogTutorial::MCB_Close() {
  if (m_bClosing) return;
  m_bClosing = true;
  FadeOutAndRemove();
  PlaySound("se_ui_tap.mp3");
}
