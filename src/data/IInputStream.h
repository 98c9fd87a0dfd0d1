#pragma once
// A source of bytes. Memory and file streams implement it, and so do the wrappers that sit on
// another stream (inflating, hash-checking); a wrapper reaches its inner stream through this
// interface, so a whole chain reads like one stream.

class IInputStream {
 public:
  // Bytes delivered, at most uSize.
  virtual unsigned int Read(void* pBuffer, unsigned int uSize) = 0;
  // Back to the first byte.
  virtual bool Rewind() = 0;
  // Bytes skipped.
  virtual unsigned int Skip(unsigned int uSize) = 0;
  // Bytes delivered since the start (for a file: the file offset).
  virtual long long GetCurrentPosition() const = 0;
  virtual bool IsEndOfStream() const = 0;
  virtual ~IInputStream() = default;
};
