// A cube-map texture made from six image files, one per face, for sky boxes. It is a Texture2D whose GL
// name (getName) refers to a GL_TEXTURE_CUBE_MAP; the inherited format and sizes stay unset.
#pragma once

#include <string>
#include <vector>

#include "renderer/Texture2D.h"

namespace tessel {

class TextureCube : public Texture2D {
public:
    /// A new autoreleased cube from the faces +X, -X, +Y, -Y, +Z, -Z (names resolved by the file
    /// utilities); null when a face is refused (see init). Main thread.
    static TextureCube* create(const std::string& positiveX, const std::string& negativeX,
                               const std::string& positiveY, const std::string& negativeY,
                               const std::string& positiveZ, const std::string& negativeZ);

    /// Decodes the six faces and uploads them as one cube map with linear filtering and clamped
    /// wrapping. Faces decoded as RGBA8888 or RGB888 go up as they are; other plain formats (grey,
    /// grey-alpha) are converted. Every face takes one format, RGBA when any face has alpha, so that the
    /// cube is complete. False (logged, nothing made in GL) when a face is missing or does not decode,
    /// is compressed, mipmapped, not square, of another size than the first face, larger than
    /// GL_MAX_CUBE_MAP_TEXTURE_SIZE, or of a format that cannot be converted. Main thread.
    bool init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
              const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);

    /// Binds the cube on unit 0, sets min filter, mag filter, wrap S and wrap T on GL_TEXTURE_CUBE_MAP in
    /// that order, and binds no cube map again. Main thread.
    void setTexParameters(const TexParameters& texParameters);

    /// The six paths as given, in face order; empty strings before init.
    const std::vector<std::string>& getImagePaths() const { return _imagePaths; }

    TextureCube();
    ~TextureCube() override;

private:
    std::vector<std::string> _imagePaths;
};

} // namespace tessel
