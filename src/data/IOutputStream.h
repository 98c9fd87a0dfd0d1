#pragma once
// A sink of bytes. Streams are never deleted through this interface, so its destructor is
// protected rather than virtual; the zip output streams, which are, add a virtual one.

class IOutputStream {
 public:
  // Bytes accepted, at most uSize.
  virtual unsigned int Write(const unsigned char* pData, unsigned int uSize) = 0;
  // Bytes written so far.
  virtual unsigned int GetCurrentPosition() const = 0;

 protected:
  ~IOutputStream() = default;
};
