/*
 * Builds sprite sheet plists as text and gives tests a fixture with one already written to disk.
 * Each frame entry is made on its own, the entries are joined end to end, and the result is
 * wrapped with the texture's name and size. The fixture only writes the files; loading the sheet
 * is left to the test.
 */
#pragma once
// A small sprite sheet in the resource folder: "sheet.plist" over a 64 × 32 "sheet.png" with an
// upright frame, a rotated trimmed frame, and two frames that cannot load.
#include <string>

#include "tests/drawables/DrawablesFixture.h"

namespace hftest {

// The rect keeps the upright width and height even when rotated is true. Text goes in unescaped,
// so a name must not hold < or &.
inline std::string sheetFrame(const std::string& name, const std::string& rect, bool rotated, const std::string& offset,
                              const std::string& sourceSize) {
  return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string><key>offset</key><string>" + offset +
         "</string><key>rotated</key>" + (rotated ? "<true/>" : "<false/>") + "<key>sourceSize</key><string>" +
         sourceSize + "</string></dict>";
}

inline std::string sheetPlist(const std::string& frames, const std::string& texture, const std::string& size) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
         "</dict><key>metadata</key><dict><key>size</key><string>" + size +
         "</string><key>textureFileName</key><string>" + texture + "</string></dict></dict></plist>\n";
}

class SheetTest : public DrawablesTest {
 protected:
  void SetUp() override {
    DrawablesTest::SetUp();
    writePng("sheet.png", gradientImage(64, 32));
    // Being stored turned, tile_b.png covers 20 × 10 texels from (16, 0). The rect of broken.png
    // has letters for its origin, and outside.png ends at x = 60 + 10 = 70, past the width of 64.
    writeFile(dir.file("sheet.plist"),
              sheetPlist(sheetFrame("tile_a.png", "{{0,0},{16,16}}", false, "{0,0}", "{16,16}") +
                             sheetFrame("tile_b.png", "{{16,0},{10,20}}", true, "{1,-2}", "{14,24}") +
                             sheetFrame("broken.png", "{{a,b},{1,1}}", false, "{0,0}", "{1,1}") +
                             sheetFrame("outside.png", "{{60,0},{10,10}}", false, "{0,0}", "{10,10}"),
                         "sheet.png", "{64,32}"));
  }
};

}  // namespace hftest
