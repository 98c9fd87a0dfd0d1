#pragma once
// The older, secondary sound interface: effects with pitch, pan and gain, one background music
// track, and separate music and effect volumes. On this platform it is silent: it runs on the
// silent backend unless something else is installed (tests install a recording one), so the game
// can keep calling it without anything becoming audible.
//
// Main thread only, like the main player.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SimpleAudioEngine {
 public:
  static SimpleAudioEngine& getInstance();
  // Stops everything, shuts the backend down and destroys the instance; the next getInstance()
  // starts afresh (silent again).
  static void end();

  void setBackend(std::shared_ptr<AudioBackend> backend);

  void preloadBackgroundMusic(const std::string& file);
  // Replaces the track that plays, if any.
  void playBackgroundMusic(const std::string& file, bool loop = false);
  void stopBackgroundMusic(bool releaseData = false);
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  bool isBackgroundMusicPlaying() const;  // true while a track runs and is not paused

  // Volumes are clamped to 0..1 and apply at once to what plays.
  float getBackgroundMusicVolume() const { return m_musicVolume; }
  void setBackgroundMusicVolume(float volume);
  float getEffectsVolume() const { return m_effectsVolume; }
  void setEffectsVolume(float volume);

  // Returns the effect's id, 0 when it could not start. The effect plays at effects volume × gain.
  unsigned int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                          float gain = 1.0f);
  void pauseEffect(unsigned int soundId);
  void pauseAllEffects();
  void resumeEffect(unsigned int soundId);
  void resumeAllEffects();
  void stopEffect(unsigned int soundId);
  void stopAllEffects();

  void preloadEffect(const std::string& file);
  // Stops the effects playing the file and drops it from the cache.
  void unloadEffect(const std::string& file);

  SimpleAudioEngine(const SimpleAudioEngine&) = delete;
  SimpleAudioEngine& operator=(const SimpleAudioEngine&) = delete;

 private:
  struct Effect {
    std::string file;
    float gain = 1.0f;
    bool paused = false;
  };

  SimpleAudioEngine();
  ~SimpleAudioEngine();

  AudioBackend& backend();
  void stopEverything();
  std::function<void()> finishedNotice(unsigned int id);
  void onFinished(unsigned int id);

  std::shared_ptr<AudioBackend> m_backend;
  float m_musicVolume = 1.0f;
  float m_effectsVolume = 1.0f;
  std::map<unsigned int, Effect> m_effects;
  unsigned int m_musicId = 0;  // 0: no track
  std::string m_musicFile;
  bool m_musicPaused = false;
};

}  // namespace engine
