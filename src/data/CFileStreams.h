#pragma once
// Streams over a file, through buffered standard I/O.
#include <cstdio>

#include "data/IInputStream.h"
#include "data/IOutputStream.h"

class CInputFileStream : public IInputStream {
 public:
  CInputFileStream() = default;
  CInputFileStream(const CInputFileStream&) = delete;
  CInputFileStream& operator=(const CInputFileStream&) = delete;
  ~CInputFileStream() override;

  // Closes an open file first; logs and returns false when the file cannot be opened or is no
  // regular file (a FIFO, a device, a directory).
  bool Open(const char* pPath);
  void Close();
  bool IsOpened() const { return m_pFile != nullptr; }
  long long GetFileSize() const { return m_llFileSize; }

  unsigned int Read(void* pBuffer, unsigned int uSize) override;
  bool Rewind() override;
  // Never moves past the end of the file: the result is the distance actually moved.
  unsigned int Skip(unsigned int uSize) override;
  long long GetCurrentPosition() const override;
  bool IsEndOfStream() const override;

 private:
  std::FILE* m_pFile = nullptr;
  long long m_llEndOffset = 0;
  long long m_llFileSize = 0;
};

class COutputFileStream : public IOutputStream {
 public:
  COutputFileStream() = default;
  COutputFileStream(const COutputFileStream&) = delete;
  COutputFileStream& operator=(const COutputFileStream&) = delete;
  ~COutputFileStream();

  // Closes first, then creates or truncates the file (mode 0600 unless told otherwise: what the
  // game writes is the player's). A symbolic link at the path is
  // refused, never followed; with bCreateNew anything already at the path is refused too.
  bool Open(const char* pPath, bool bCreateNew = false, unsigned uMode = 0600);
  // True when every byte written reached the file and it closed cleanly; false also when no
  // file was open.
  bool Close();
  bool IsOpened() const { return m_pFile != nullptr; }

  unsigned int Write(const unsigned char* pData, unsigned int uSize) override;
  unsigned int GetCurrentPosition() const override;

 private:
  std::FILE* m_pFile = nullptr;
};
