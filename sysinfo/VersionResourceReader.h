#pragma once

#include <cstddef>
#include <cstdint>

namespace plindor
{

// Random access to the bytes of a file or of a block in memory.
class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // Fills dest with size bytes from offset; false when they are not all there.
    virtual bool read (std::uint64_t offset, void* dest, std::size_t size) const = 0;
};

class MemoryByteSource : public ByteSource
{
public:
    MemoryByteSource (const void* data, std::size_t size) : bytes (static_cast<const std::uint8_t*> (data)), length (size) {}
    bool read (std::uint64_t offset, void* dest, std::size_t size) const override;

private:
    const std::uint8_t* bytes;
    std::size_t length;
};

// The file version from a PE image's fixed version record (VS_FIXEDFILEINFO).
struct FixedFileVersion
{
    std::uint32_t fileVersionMs = 0;
    std::uint32_t fileVersionLs = 0;
};

constexpr std::uint32_t fixedFileInfoSignature = 0xFEEF04BD;

// Finds the first version resource of a PE32 or PE32+ image and reads the file version from its
// fixed record. False when the image is no PE file, has no version resource, or the record is
// missing, short or lacks the signature. Every offset is checked against the image, so a damaged
// or hostile file cannot make the reader look outside it.
bool readFixedFileVersion (const ByteSource& image, FixedFileVersion& version);

} // namespace plindor
