/*
 * Keeps a texture's size, sampling settings and pixel source apart from the renderer's handle, so
 * that the handle can be lost and made again. The init methods set size and scale, and some upload
 * at once; getHandle() rebuilds a missing handle from kept pixels, a prefetch or a fresh call of
 * the source. New handles pass through adoptHandle(), which records the owning renderer and
 * applies the sampling settings. A handle counts only while its owner is the Director's current
 * renderer, so methods compare the two before using it.
 */
#include "engine/scene/Texture2D.h"

#include <chrono>
#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"

namespace engine {
namespace {

// Null when there is no Director or it has no renderer; peekInstance is used so that asking does
// not depend on a Director being there.
Renderer* currentRenderer() {
  Director* director = Director::peekInstance();
  return director ? director->getRenderer() : nullptr;
}

float resolveScale(float contentScale) {
  if (contentScale > 0.0f) return contentScale;
  Director* director = Director::peekInstance();
  return director ? director->getContentScaleFactor() : 1.0f;
}

unsigned long g_drawsThatWaited = 0;

// Relies on the four mipmap filters having consecutive values, 9984 to 9987.
bool isMipmapFilter(uint32_t filter) { return filter >= gl::NEAREST_MIPMAP_NEAREST && filter <= gl::LINEAR_MIPMAP_LINEAR; }

}  // namespace

Texture2D* Texture2D::createWithImage(const Image& image, float contentScale) {
  Texture2D* t = new (std::nothrow) Texture2D();
  // The t && test guards the nothrow new: a failed allocation passes false on instead of calling
  // init on null.
  return finishCreate(t, t && t->initWithImage(image, contentScale));
}

Texture2D* Texture2D::createRenderTarget(int width, int height, float contentScale) {
  Texture2D* t = new (std::nothrow) Texture2D();
  return finishCreate(t, t && t->initRenderTarget(width, height, contentScale));
}

Texture2D::~Texture2D() {
  // A worker may still be running the source; it is waited for before the members go away.
  if (m_pending.valid()) m_pending.wait();
  releaseHandle();
}

bool Texture2D::initWithImage(const Image& image, float contentScale) {
  if (!image.isValid()) return false;
  // Works on a copy because the moving overload premultiplies the pixels in place, and the
  // caller's image must stay as it was.
  Image copy(image);
  return initWithImage(std::move(copy), contentScale);
}

bool Texture2D::initWithImage(Image&& image, float contentScale) {
  if (!image.isValid()) return false;
  releaseHandle();
  m_pixelsWide = image.getWidth();
  m_pixelsHigh = image.getHeight();
  m_contentScale = resolveScale(contentScale);
  m_renderTarget = false;
  m_pixels = std::move(image);
  m_pixels.premultiplyAlpha();
  m_premultiplied = true;
  // The upload result is not part of the return value: without a renderer, or after a refusal,
  // m_pixels is still held and getHandle() tries again.
  if (Renderer* renderer = currentRenderer()) upload(renderer, &m_pixels);
  return true;
}

bool Texture2D::resetWithoutPixels(int width, int height, float contentScale, bool renderTarget) {
  // Sizes are checked before anything is released, so a rejected call leaves the current texture
  // as it was.
  if (width <= 0 || height <= 0 || width > Image::kMaxSide || height > Image::kMaxSide) return false;
  releaseHandle();
  m_pixelsWide = width;
  m_pixelsHigh = height;
  m_contentScale = resolveScale(contentScale);
  m_renderTarget = renderTarget;
  m_premultiplied = true;
  m_pixels.clear();
  return true;
}

// Unlike the image variants this fails without a renderer.
bool Texture2D::initRenderTarget(int width, int height, float contentScale) {
  if (!resetWithoutPixels(width, height, contentScale, true)) return false;
  Renderer* renderer = currentRenderer();
  return renderer != nullptr && upload(renderer, nullptr);
}

bool Texture2D::initDeferred(int width, int height, PixelSource source, float contentScale) {
  if (!source || !resetWithoutPixels(width, height, contentScale, false)) return false;
  m_source = std::move(source);
  return true;
}

bool Texture2D::initWithImageAndSource(Image&& image, PixelSource source, float contentScale) {
  if (!image.isValid() || !initDeferred(image.getWidth(), image.getHeight(), std::move(source), contentScale)) return false;
  Renderer* renderer = currentRenderer();
  // With no renderer the decoded image is not kept; the source makes the pixels when getHandle()
  // first needs them.
  if (renderer == nullptr) return true;
  if (!renderer->wantsPixels()) return upload(renderer, nullptr);
  image.premultiplyAlpha();
  return uploadAndDrop(renderer, std::move(image));
}

void Texture2D::prefetchPixels() {
  Renderer* renderer = currentRenderer();
  if (renderer == nullptr || !renderer->wantsPixels() || m_renderTarget || !m_source || m_pending.valid() ||
      m_pixels.isValid() || peekHandle() != kNoTexture) {
    return;
  }
  // The worker gets its own copy of the source, so replacing m_source meanwhile does not touch
  // what it runs. Premultiplying there too leaves only the upload to the drawing thread.
  m_pending = std::async(std::launch::async, [source = m_source] {
    // Sheets asked for together decode side by side: the screen waits for the slowest one, not
    // for their sum (they are decoded after the art they replace was given back).
    Image image;
    if (!source(image)) image.clear();
    image.premultiplyAlpha();
    return image;
  });
}

bool Texture2D::isReadyToDraw() const {
  const Renderer* renderer = currentRenderer();
  return renderer != nullptr && (peekHandle() != kNoTexture || !renderer->wantsPixels());
}

unsigned long Texture2D::getDrawsThatWaitedForPixels() { return g_drawsThatWaited; }

bool Texture2D::isReadyWithoutWaiting() const {
  if (isReadyToDraw()) return true;
  // Waiting zero seconds only polls. The prefetch starts with launch::async, so the status can
  // become ready without someone calling get().
  return m_pending.valid() && m_pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool Texture2D::releasePixels() {
  if (m_renderTarget || !m_source) return false;
  // get() rather than wait(): it empties the future, so m_pending is no longer valid and a later
  // prefetch can start.
  if (m_pending.valid()) m_pending.get();
  releaseHandle();
  m_pixels.clear();
  return true;
}

void Texture2D::setPixelSource(PixelSource source) {
  // Pixels not uploaded yet stay in m_pixels even with a source, and upload() drops them once the
  // renderer has taken them.
  m_source = std::move(source);
  // The renderer has them and the source can make them again.
  if (m_source && m_handle != kNoTexture) m_pixels.clear();
}

// A null image creates the texture by size alone, as for render targets and renderers that want no
// pixels.
bool Texture2D::upload(Renderer* renderer, const Image* image) {
  if (!adoptHandle(renderer, renderer->createTexture(m_pixelsWide, m_pixelsHigh, PixelFormat::RGBA8888,
                                                     image ? image->getData().data() : nullptr))) {
    return false;
  }
  if (m_source && !m_renderTarget) m_pixels.clear();
  return true;
}

bool Texture2D::uploadAndDrop(Renderer* renderer, Image&& image) {
  // The buffer moves to the renderer even if it then refuses, so this is used only for pixels the
  // source can make again.
  const TextureHandle handle = renderer->adoptTexture(m_pixelsWide, m_pixelsHigh, std::move(image.getData()));
  image.clear();
  return adoptHandle(renderer, handle);
}

bool Texture2D::adoptHandle(Renderer* renderer, TextureHandle handle) {
  if (handle == kNoTexture) {
    engine::log("Texture2D: the renderer refused a %dx%d texture", m_pixelsWide, m_pixelsHigh);
    return false;
  }
  // Handle and owner are set first because applyParameters() works through both.
  m_handle = handle;
  m_owner = renderer;
  applyParameters();
  return true;
}

void Texture2D::releaseHandle() {
  // The owner is compared with the current renderer before it is called, since a replaced renderer
  // may no longer exist. In that case the handle is just forgotten.
  if (m_handle != kNoTexture && m_owner != nullptr && m_owner == currentRenderer()) m_owner->destroyTexture(m_handle);
  m_handle = kNoTexture;
  m_owner = nullptr;
}

// Filters and mipmaps belong to a handle, so they are applied again to each new one from the
// values stored here.
void Texture2D::applyParameters() {
  if (m_handle == kNoTexture) return;
  m_owner->setTextureParameters(m_handle, m_params);
  if (m_mipmaps) m_owner->generateMipmaps(m_handle);
}

TextureHandle Texture2D::peekHandle() const {
  Renderer* renderer = currentRenderer();
  return renderer != nullptr && renderer == m_owner ? m_handle : kNoTexture;
}

TextureHandle Texture2D::getHandle() {
  Renderer* renderer = currentRenderer();
  if (renderer == nullptr) return kNoTexture;
  if (renderer == m_owner && m_handle != kNoTexture) return m_handle;
  // The renderer changed: the old handle went with the old renderer.
  m_handle = kNoTexture;
  m_owner = nullptr;
  // A render target comes back empty after a renderer change, because its drawn content has no
  // source.
  if (m_renderTarget) return upload(renderer, nullptr) ? m_handle : kNoTexture;
  if (m_pixels.isValid()) return upload(renderer, &m_pixels) ? m_handle : kNoTexture;
  // A renderer that keeps no pixels needs only the size: nothing is decoded for it.
  if (!renderer->wantsPixels()) return upload(renderer, nullptr) ? m_handle : kNoTexture;
  if (m_pending.valid()) {
    if (m_pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) ++g_drawsThatWaited;
    Image prefetched = m_pending.get();  // waits for the rest of the work, if any
    // A prefetch of another size is dropped and the source is called below. The size must match
    // because the upload describes the buffer by m_pixelsWide and m_pixelsHigh.
    if (prefetched.getWidth() == m_pixelsWide && prefetched.getHeight() == m_pixelsHigh) {
      return uploadAndDrop(renderer, std::move(prefetched)) ? m_handle : kNoTexture;
    }
  }
  // Reaching this point means decoding during the draw. A failure is not remembered, so the next
  // call tries the source again.
  ++g_drawsThatWaited;
  Image image;
  if (!m_source || !m_source(image) || image.getWidth() != m_pixelsWide || image.getHeight() != m_pixelsHigh) {
    engine::log("Texture2D: cannot make the pixels of \"%s\" again", m_path.c_str());
    return kNoTexture;
  }
  image.premultiplyAlpha();
  return uploadAndDrop(renderer, std::move(image)) ? m_handle : kNoTexture;
}

void Texture2D::setTexParameters(const TextureParameters& params) {
  m_params = params;
  // Without a live handle the values are only stored, and applyParameters() passes them on at the
  // next upload.
  if (m_handle != kNoTexture && m_owner == currentRenderer()) m_owner->setTextureParameters(m_handle, m_params);
}

void Texture2D::setAntiAliasTexParameters() {
  TextureParameters p = m_params;
  // The current filter is checked as well as the flag, so switching between smooth and nearest
  // keeps mipmap sampling: NEAREST_MIPMAP_NEAREST becomes LINEAR_MIPMAP_LINEAR, plain NEAREST
  // becomes LINEAR. Wrap modes come along in the copy.
  p.minFilter = m_mipmaps || isMipmapFilter(p.minFilter) ? gl::LINEAR_MIPMAP_LINEAR : gl::LINEAR;
  p.magFilter = gl::LINEAR;
  setTexParameters(p);
}

void Texture2D::setAliasTexParameters() {
  TextureParameters p = m_params;
  p.minFilter = m_mipmaps || isMipmapFilter(p.minFilter) ? gl::NEAREST_MIPMAP_NEAREST : gl::NEAREST;
  p.magFilter = gl::NEAREST;
  setTexParameters(p);
}

void Texture2D::generateMipmap() {
  // The flag is set even with no handle yet, so mipmaps are generated when one is made.
  m_mipmaps = true;
  if (m_handle != kNoTexture && m_owner == currentRenderer()) m_owner->generateMipmaps(m_handle);
}

}  // namespace engine
