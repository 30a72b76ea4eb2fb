// Checks what the build generated against the committed lists: every picture is where the
// screens look for it, sheets and frames are consistent, cards are told apart, sounds are
// valid WAV, and the generator repeats itself byte for byte and refuses broken lists.
#include "AssetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace assettest {
namespace {

const std::vector<std::string> kSheets = {"tov_userAndCard", "tov_uiAndTask", "tov_gameRun", "tov_gameOver",
                                          "OpenGiftBox",     "HallPic",       "reward",      "bangdingshouji"};

// Decodes the sheets once for the whole suite, since the tests only read them. A sheet whose plist
// or image fails to load gets no entry in the matching map, and the lookups below turn that into a
// null pointer or false, so the failure shows up in the test that needs the sheet and not during
// set-up.
class GeneratedSheets : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sheets_ = new std::map<std::string, SheetDescription>();
        images_ = new std::map<std::string, Picture>();
        for (const std::string& sheet : kSheets) {
            SheetDescription d;
            std::string why;
            if (readSheet(generatedFolder() / (sheet + ".plist"), d, why)) (*sheets_)[sheet] = d;
            Picture p;
            if (loadPicture(generatedFolder() / (sheet + ".png"), p)) (*images_)[sheet] = std::move(p);
        }
    }
    static void TearDownTestSuite()
    {
        delete sheets_;
        delete images_;
    }

    // The pointer leads into the shared map. It stays valid until TearDownTestSuite, because
    // nothing is inserted or erased after set-up.
    static const SheetDescription* sheet(const std::string& name)
    {
        auto found = sheets_->find(name);
        return found == sheets_->end() ? nullptr : &found->second;
    }
    static const Picture* image(const std::string& name)
    {
        auto found = images_->find(name);
        return found == images_->end() ? nullptr : &found->second;
    }
    // The picture of a frame, looked up in whichever sheet holds it.
    static bool framePicture(const std::string& name, Picture& out)
    {
        // Goes through the sheets in name order and takes the first that has both the frame and a
        // decoded image. A frame name used in two sheets therefore yields the one from the earlier
        // sheet. On false, out is left untouched.
        for (const auto& [sheetName, description] : *sheets_) {
            auto frame = description.frames.find(name);
            if (frame == description.frames.end() || !image(sheetName)) continue;
            out = extractFrame(*image(sheetName), frame->second);
            return true;
        }
        return false;
    }

    // Static because SetUpTestSuite runs without a fixture object, while gtest builds a new
    // fixture for each test.
    static std::map<std::string, SheetDescription>* sheets_;
    static std::map<std::string, Picture>* images_;
};

std::map<std::string, SheetDescription>* GeneratedSheets::sheets_ = nullptr;
std::map<std::string, Picture>* GeneratedSheets::images_ = nullptr;

TEST_F(GeneratedSheets, EveryListedPictureIsInItsSheetOrFileAtItsListedSize)
{
    std::vector<ListedPicture> pictures = readPictureList();
    ASSERT_GT(pictures.size(), 0u);
    for (const ListedPicture& p : pictures) {
        for (const std::string& destination : p.destinations) {
            SCOPED_TRACE(p.name + " in " + destination);
            if (destination.rfind("file", 0) == 0) {
                // The part after "file:" is a subfolder of the generated folder; a bare "file"
                // means the folder itself.
                fs::path folder = destination == "file" ? fs::path() : fs::path(destination.substr(5));
                Picture file;
                ASSERT_TRUE(loadPicture(generatedFolder() / folder / p.name, file));
                EXPECT_EQ(file.width, p.width);
                EXPECT_EQ(file.height, p.height);
                continue;
            }
            const SheetDescription* d = sheet(destination);
            ASSERT_NE(d, nullptr) << "sheet plist missing or malformed";
            auto frame = d->frames.find(p.name);
            ASSERT_NE(frame, d->frames.end());
            // Compares the size before trimming. The rectangle on the sheet may be smaller, or
            // have its sides swapped when the frame lies turned.
            EXPECT_EQ(frame->second.sourceWidth, p.width);
            EXPECT_EQ(frame->second.sourceHeight, p.height);
        }
    }
}

TEST_F(GeneratedSheets, SheetsDecodeAtTheirStatedSizeAndFramesLieInsideWithoutOverlap)
{
    for (const std::string& name : kSheets) {
        SCOPED_TRACE(name);
        const SheetDescription* d = sheet(name);
        const Picture* img = image(name);
        ASSERT_NE(d, nullptr);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(d->textureFileName, name + ".png");
        // The plist text must match to the character, with no spaces: an image of 1024 by 512
        // needs "{1024,512}".
        EXPECT_EQ(d->size, "{" + std::to_string(img->width) + "," + std::to_string(img->height) + "}");
        EXPECT_LE(img->width, 2048);
        EXPECT_LE(img->height, 2048);
        // Copied from the map into a vector so that frames can be indexed and each pair is
        // compared once, with j starting after i.
        std::vector<std::pair<std::string, Frame>> frames(d->frames.begin(), d->frames.end());
        for (size_t i = 0; i < frames.size(); ++i) {
            const auto& [frameName, f] = frames[i];
            SCOPED_TRACE(frameName);
            EXPECT_GE(f.x, 0);
            EXPECT_GE(f.y, 0);
            // The frame's width and height are those of the area it covers on the sheet, after any
            // turn, so this check needs no swap. The upright size is worked out below: a 30x120
            // picture lying turned covers 120x30 here and has trimmedW 30 and trimmedH 120.
            EXPECT_LE(f.x + f.width, img->width);
            EXPECT_LE(f.y + f.height, img->height);
            // The trimmed rectangle, moved by its offset, stays inside the untrimmed picture.
            int trimmedW = f.rotated ? f.height : f.width, trimmedH = f.rotated ? f.width : f.height;
            EXPECT_LE(trimmedW, f.sourceWidth);
            EXPECT_LE(trimmedH, f.sourceHeight);
            // The offset runs from the centre of the untrimmed picture to the centre of the
            // trimmed part, so it can use up at most half of the width trimmed away. With a source
            // 100 wide and 60 left after trimming, 40 are spare and the offset may be at most 20
            // either way. Doubling the offset avoids rounding when the spare width is odd.
            EXPECT_LE(2 * std::abs(f.offsetX), f.sourceWidth - trimmedW);
            EXPECT_LE(2 * std::abs(f.offsetY), f.sourceHeight - trimmedH);
            for (size_t j = i + 1; j < frames.size(); ++j) {
                const Frame& g = frames[j].second;
                // Two rectangles are apart when one ends at or before the start of the other on
                // either axis. Touching edges are allowed: a frame at x = 0 with width 10 may have
                // a neighbour at x = 10.
                bool apart =
                    f.x + f.width <= g.x || g.x + g.width <= f.x || f.y + f.height <= g.y || g.y + g.height <= f.y;
                EXPECT_TRUE(apart) << "overlaps " << frames[j].first;
            }
        }
    }
}

// Two readings of one picture agree: same size, same alpha, and the same colour wherever
// something shows (fully transparent pixels carry no colour).
void expectSamePicture(const Picture& fromSheet, const Picture& standalone)
{
    // The sizes are settled first because the loop uses one index for both buffers. A failed
    // ASSERT leaves only this helper; the calling test carries on with its next statement.
    ASSERT_EQ(fromSheet.width, standalone.width);
    ASSERT_EQ(fromSheet.height, standalone.height);
    for (size_t i = 0; i < standalone.rgba.size(); i += 4) {
        ASSERT_EQ(fromSheet.rgba[i + 3], standalone.rgba[i + 3]) << "alpha at pixel " << i / 4;
        if (standalone.rgba[i + 3] == 0) continue;
        for (size_t ch = 0; ch < 3; ++ch)
            ASSERT_EQ(fromSheet.rgba[i + ch], standalone.rgba[i + ch]) << "pixel " << i / 4;
    }
}

// A picture kept both in a sheet and as a PNG file must read back the same from either: this
// checks the trim offsets against an untouched copy (and the turn of any that lie rotated).
TEST_F(GeneratedSheets, FramesReadBackLikeTheirStandaloneCopies)
{
    int compared = 0;
    for (const ListedPicture& p : readPictureList()) {
        // file becomes a path relative to the generated folder: "file:numbers" with "a.png" gives
        // "numbers/a.png". With several file destinations the last one is used. sheetName merely
        // records that the picture is also in a sheet, since framePicture searches for the sheet
        // itself.
        std::string file, sheetName;
        for (const std::string& d : p.destinations) {
            if (d.rfind("file", 0) == 0)
                file = d == "file" ? p.name : d.substr(5) + "/" + p.name;
            else
                sheetName = d;
        }
        // The length is tested before the suffix is cut out, because size() - 4 is unsigned and
        // would wrap round for a shorter name, making substr throw. Files of another type are
        // passed over, so the exact pixel comparison is made for PNG copies alone.
        if (file.empty() || sheetName.empty() || p.name.size() < 4 || p.name.substr(p.name.size() - 4) != ".png")
            continue;
        SCOPED_TRACE(p.name);
        Picture standalone, fromSheet;
        ASSERT_TRUE(loadPicture(generatedFolder() / file, standalone));
        ASSERT_TRUE(framePicture(p.name, fromSheet));
        expectSamePicture(fromSheet, standalone);
        ++compared;
    }
    // Guards against a test that passes by comparing nothing: if the lists stopped naming pictures
    // with both kinds of destination, the loop would skip them all. Taking such pairs out of the
    // list can bring the count below this limit.
    EXPECT_GE(compared, 7);
}

// A frame turned in its sheet reads back like the untouched file of the same picture. A tall
// picture packed first onto an empty sheet always lies turned, so this does not hang on how the
// game's own sheets happen to pack.
TEST(Generator, ATurnedFrameReadsBackLikeItsFile)
{
    TemporaryFolder work;
    fs::path lists = work.path() / "lists", output = work.path() / "out";
    fs::create_directories(lists);
    {
        // The enclosing block closes this stream, so the list is completely written before the
        // generator reads it.
        std::ofstream pictures(lists / "pictures.txt");
        for (const std::string& sheet : kSheets)
            pictures << "dot_" << sheet << ".png " << sheet << " 8x8 particle kind=dot\n";
        pictures << "tall.png bangdingshouji,file 30x120 card style=hand value=7 big=1\n";
        // Writing an empty text still creates the file, so the generator finds all three lists.
        // The temporary stream is closed at the end of the statement.
        std::ofstream(lists / "sounds.txt") << "";
        std::ofstream(lists / "particles.txt") << "";
    }
    RunResult r = runGenerator(lists, output);
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    SheetDescription sheet;
    std::string why;
    ASSERT_TRUE(readSheet(output / "bangdingshouji.plist", sheet, why)) << why;
    ASSERT_TRUE(sheet.frames.count("tall.png"));
    const Frame& frame = sheet.frames.at("tall.png");
    // Without this the comparison could pass on an upright frame and say nothing about the turn.
    ASSERT_TRUE(frame.rotated);
    Picture image, standalone;
    ASSERT_TRUE(loadPicture(output / "bangdingshouji.png", image));
    ASSERT_TRUE(loadPicture(output / "tall.png", standalone));
    expectSamePicture(extractFrame(image, frame), standalone);
}

// One place where cards are shown, with the name patterns of its two sets. Both patterns go to
// snprintf with a single int, so each must hold exactly one %d.
struct CardFamily {
    const char* label;
    const char* smallFormat;  // printf format taking the value
    const char* bigFormat;
};

// The limits leave a clear band between a red numeral and the rest: dark, pale and
// half-transparent pixels all fail at least one of them. For example (200, 60, 60) at full alpha
// counts, while (200, 120, 120) does not.
bool strongRed(const Picture& p, int x, int y)
{
    return p.at(x, y, 0) > 150 && p.at(x, y, 1) < 80 && p.at(x, y, 2) < 80 && p.at(x, y, 3) > 200;
}

int strongRedPixels(const Picture& p)
{
    int n = 0;
    // The bool adds as 0 or 1, so the sum is the number of matching pixels.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n += strongRed(p, x, y);
    return n;
}

TEST_F(GeneratedSheets, CardFacesDifferAndTwoSevenTenAreRed)
{
    const CardFamily families[] = {{"hand", "ui_zipx%d.png", "ui_zipd%d.png"},
                                   {"table", "acount_zipxx%d.png", "acount_zipxd%d.png"},
                                   {"out", "out_zipx%d.png", "out_zipd%d.png"}};
    for (const CardFamily& family : families) {
        SCOPED_TRACE(family.label);
        std::vector<std::pair<std::string, Picture>> faces;
        for (int big = 0; big < 2; ++big) {
            for (int value = 1; value <= 10; ++value) {
                char name[64];
                // Builds names such as "ui_zipx7.png" for big = 0 and "ui_zipd7.png" for big = 1,
                // which gives 20 faces in a family.
                std::snprintf(name, sizeof name, big ? family.bigFormat : family.smallFormat, value);
                Picture face;
                ASSERT_TRUE(framePicture(name, face)) << name;
                bool red = value == 2 || value == 7 || value == 10;
                int redPixels = strongRedPixels(face);
                if (red) {
                    // The share is relative so that it suits faces of different sizes: one of
                    // 30x120 has 3600 pixels and needs more than 72 red ones. The black numerals
                    // below are held to none at all, so any strongly red decoration on those cards
                    // would fail the test.
                    EXPECT_GT(redPixels, face.width * face.height / 50) << name << " should carry a red numeral";
                } else {
                    EXPECT_EQ(redPixels, 0) << name << " should carry a black numeral";
                }
                faces.emplace_back(name, std::move(face));
            }
        }
        // Compares the pixel bytes of all 190 pairs within a family. Faces from different families
        // are not compared, so those may look alike.
        for (size_t i = 0; i < faces.size(); ++i)
            for (size_t j = i + 1; j < faces.size(); ++j)
                EXPECT_NE(faces[i].second.rgba, faces[j].second.rgba)
                    << faces[i].first << " looks like " << faces[j].first;
    }
}

TEST_F(GeneratedSheets, FacePicturesAreAllDistinct)
{
    std::vector<Picture> faces;
    for (const char* gender : {"boy", "girl"}) {
        for (int i = 0; i < 8; ++i) {
            Picture p;
            ASSERT_TRUE(framePicture("tx_" + std::string(gender) + std::to_string(i) + ".png", p));
            // Each picture is checked against those already kept and then added, so the 16 faces
            // are compared across both genders as well as within one.
            for (const Picture& other : faces) EXPECT_NE(p.rgba, other.rgba) << gender << i;
            faces.push_back(std::move(p));
        }
    }
}

// Digit-strip labels cut the strip into equal glyphs from a first character; the sizes are fixed
// by the screens that use them.
TEST(GeneratedStrips, DigitStripsHoldWholeGlyphsOfTheFixedSize)
{
    struct Strip {
        const char* name;
        int glyphWidth, glyphHeight, glyphs;
    };
    const Strip strips[] = {{"shuzi.png", 17, 22, 15},       {"yingshu.png", 20, 31, 15},
                            {"shushu.png", 17, 23, 15},      {"winnumber.png", 22, 33, 10},
                            {"timernumber.png", 23, 32, 10}, {"bwshuzi.png", 18, 22, 10}};
    for (const Strip& s : strips) {
        SCOPED_TRACE(s.name);
        Picture p;
        ASSERT_TRUE(loadPicture(generatedFolder() / "numbers" / s.name, p));
        // The width must be an exact multiple of the glyph width, as with 15 glyphs of 17 pixels
        // making 255. One pixel more or less would shift the cuts between glyphs.
        EXPECT_EQ(p.width, s.glyphWidth * s.glyphs);
        EXPECT_EQ(p.height, s.glyphHeight);
        // Every glyph cell holds ink: none was left blank or pushed into its neighbour.
        for (int g = 0; g < s.glyphs; ++g) {
            int ink = 0;
            // Counts the mostly opaque pixels in the columns of one glyph; for g = 1 and a width
            // of 17 these are columns 17 to 33.
            for (int y = 0; y < p.height; ++y)
                for (int x = g * s.glyphWidth; x < (g + 1) * s.glyphWidth; ++x) ink += p.at(x, y, 3) > 128;
            EXPECT_GT(ink, 8) << "glyph " << g;
        }
    }
}

TEST(GeneratedParticles, EffectsCarryEveryKeyWithItsTypeAndTheirTexture)
{
    const std::vector<std::string> reals = {"duration",
                                            "emissionRate",
                                            "particleLifespan",
                                            "particleLifespanVariance",
                                            "angle",
                                            "angleVariance",
                                            "speed",
                                            "speedVariance",
                                            "gravityx",
                                            "gravityy",
                                            "sourcePositionVariancex",
                                            "sourcePositionVariancey",
                                            "startParticleSize",
                                            "startParticleSizeVariance",
                                            "finishParticleSize",
                                            "startColorRed",
                                            "startColorGreen",
                                            "startColorBlue",
                                            "startColorAlpha",
                                            "finishColorRed",
                                            "finishColorGreen",
                                            "finishColorBlue",
                                            "finishColorAlpha"};
    auto lines = readListLines(listFolder() / "particles.txt");
    // The number of effects is fixed here, so adding one to or removing one from particles.txt
    // means changing this line too.
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& line : lines) {
        SCOPED_TRACE(line[0]);
        std::map<std::string, std::pair<std::string, std::string>> keys;
        std::string why;
        ASSERT_TRUE(readFlatPlist(generatedFolder() / line[0], keys, why)) << why;
        EXPECT_EQ(keys["maxParticles"].first, "integer");
        EXPECT_GT(std::stoi(keys["maxParticles"].second), 0);
        for (const std::string& key : reals) {
            // A missing key comes out of operator[] as a pair of empty strings and fails here by
            // its type. It has to be an ASSERT, because std::stod would throw on the empty text of
            // a missing colour key.
            ASSERT_EQ(keys[key].first, "real") << key;
            // Colour channels are fractions from 0 to 1, not bytes; a value such as 255 would be
            // refused.
            if (key.find("Color") != std::string::npos) {
                double v = std::stod(keys[key].second);
                EXPECT_TRUE(v >= 0 && v <= 1) << key;
            }
        }
        ASSERT_EQ(keys["textureFileName"].first, "string");
        Picture texture;
        // The texture name is resolved against the folder of the plist that names it, not against
        // the top of the generated folder.
        EXPECT_TRUE(loadPicture((generatedFolder() / line[0]).parent_path() / keys["textureFileName"].second, texture));
    }
}

TEST(GeneratedSounds, EverySoundIsAnAudiblePcmWav)
{
    auto lines = readListLines(listFolder() / "sounds.txt");
    ASSERT_GT(lines.size(), 0u);
    for (const auto& line : lines) {
        SCOPED_TRACE(line[0]);
        Wav wav;
        std::string why;
        ASSERT_TRUE(readWav(generatedFolder() / line[0], wav, why)) << why;
        // Format 1 is uncompressed PCM in the WAV header.
        EXPECT_EQ(wav.format, 1);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_GE(wav.sampleRate, 8000);
        // Asks for more than a fiftieth of a second, which is over 160 samples at 8000 Hz. As an
        // ASSERT it also keeps the loudness loop from running on an empty sound.
        ASSERT_GT(wav.samples.size(), size_t(wav.sampleRate) / 50);
        int loudest = 0;
        // The magnitude is taken as an int, because that of -32768 does not fit into int16_t.
        for (int16_t s : wav.samples) loudest = std::max(loudest, std::abs(int(s)));
        EXPECT_GT(loudest, 3000);
    }
}

// A word said at the table starts at once and leaves no silence behind it, spoken or synthesised.
TEST(GeneratedSounds, VoicesCarryNoSilenceBeforeOrAfterTheWords)
{
    for (const auto& line : readListLines(listFolder() / "sounds.txt")) {
        // The second field of a line is the kind of sound; effects and anything else are passed
        // over, as they may fade in or out slowly.
        if (line.at(1) != "voice") continue;
        SCOPED_TRACE(line[0]);
        Wav wav;
        std::string why;
        ASSERT_TRUE(readWav(generatedFolder() / line[0], wav, why)) << why;
        // Samples with a magnitude up to 900 count as silence, so faint noise around the word does
        // not hide a gap.
        auto loud = [](int16_t s) { return std::abs(int(s)) > 900; };
        auto first = std::find_if(wav.samples.begin(), wav.samples.end(), loud);
        // A voice with no loud sample has neither a beginning nor an end to measure, so the test
        // stops here.
        ASSERT_NE(first, wav.samples.end());
        auto last = std::find_if(wav.samples.rbegin(), wav.samples.rend(), loud);
        // Allows 50 ms before the word, which is 800 samples at 16000 Hz.
        EXPECT_LE(first - wav.samples.begin(), wav.sampleRate / 20) << "silence before the word";
        // last is a reverse iterator, so its distance from rbegin is the number of quiet samples
        // at the end. The limit here is 150 ms, three times the one at the start, which leaves
        // room for a word to die away: 2400 samples at 16000 Hz.
        EXPECT_LE(last - wav.samples.rbegin(), wav.sampleRate * 3 / 20) << "silence after the word";
    }
}

// The table's sounds the way the screens name them: each one must have its WAV.
TEST(GeneratedSounds, EveryNameTheTablePlaysResolvesToAWav)
{
    std::vector<std::string> names = {"button", "sound_coin", "openBox", "roomback", "gameBGM"};
    // The numbers have gaps, so they are listed one by one instead of being counted through.
    for (int n : {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 25})
        names.push_back("talk" + std::to_string(n));
    for (int i = 0; i < 8; ++i) names.push_back("face" + std::to_string(i));
    for (const char* word : {"peng", "chi", "chi1", "wei", "ti", "pao", "hu", "hu1"}) {
        names.push_back(std::string("n_") + word);
        names.push_back(std::string("v_") + word);
    }
    // How many recordings each card value has, with value v at index v - 1. Value 15 has three, so
    // n15_0 to n15_2 and v15_0 to v15_2 must exist. The table has to agree with the sound list: a
    // count set too high fails, but one set too low merely leaves a file unchecked.
    const int variants[20] = {1, 1, 1, 2, 1, 2, 1, 1, 1, 2, 2, 2, 2, 1, 3, 1, 1, 2, 1, 2};
    for (int v = 1; v <= 20; ++v) {
        for (int k = 0; k < variants[v - 1]; ++k) {
            names.push_back("n" + std::to_string(v) + "_" + std::to_string(k));
            names.push_back("v" + std::to_string(v) + "_" + std::to_string(k));
        }
    }
    for (int gender = 0; gender <= 2; ++gender)
        for (int i = 0; i < 6; ++i) names.push_back(std::to_string(gender) + "_voice" + std::to_string(i));
    // EXPECT lets the loop go on, so one run reports all the missing names together.
    for (const std::string& name : names)
        EXPECT_TRUE(fs::is_regular_file(generatedFolder() / "music" / (name + ".wav"))) << name;
}

TEST(Generator, TwoRunsWriteTheSameBytes)
{
    // Separate folders, so that the second run starts without the first run's output and cannot
    // pass by leaving it in place.
    TemporaryFolder first, second;
    RunResult a = runGenerator(listFolder(), first.path() / "out");
    RunResult b = runGenerator(listFolder(), second.path() / "out");
    ASSERT_EQ(a.exitCode, 0) << a.errorOutput;
    ASSERT_EQ(b.exitCode, 0) << b.errorOutput;
    auto treeA = readTree(first.path() / "out"), treeB = readTree(second.path() / "out");
    // Keeps two nearly empty trees from counting as equal.
    ASSERT_GT(treeA.size(), 100u);
    // With equal counts, finding every path of the first tree in the second proves that both hold
    // the same set of files, so no search the other way is needed.
    ASSERT_EQ(treeA.size(), treeB.size());
    for (const auto& [path, bytes] : treeA) {
        auto other = treeB.find(path);
        ASSERT_NE(other, treeB.end()) << path;
        // Compared inside EXPECT_TRUE so that a difference prints the path and not the bytes of
        // both files.
        EXPECT_TRUE(bytes == other->second) << path << " differs between two runs";
    }
}

// Without the speech synthesiser the voices are synthesised instead, and still valid.
TEST(Generator, WithoutTheSpeechSynthesiserVoicesAreSynthesised)
{
    TemporaryFolder folder;
    // The third argument names a folder that this test never creates, so no program can be found
    // in it.
    RunResult r = runGenerator(listFolder(), folder.path() / "out", (folder.path() / "no-programs").string());
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    // The run has to say that it fell back. Without this check, a run that still found the
    // synthesiser would pass the sound checks below and prove nothing.
    EXPECT_NE(r.output.find("synthesised voices"), std::string::npos) << r.output;
    // A sample from three groups of voices: a spoken word, the second variant of a card value, and
    // a table phrase.
    for (const char* voice : {"music/n_peng.wav", "music/v12_1.wav", "music/2_voice0.wav"}) {
        Wav wav;
        std::string why;
        ASSERT_TRUE(readWav(folder.path() / "out" / voice, wav, why)) << voice << ": " << why;
        int loudest = 0;
        for (int16_t s : wav.samples) loudest = std::max(loudest, std::abs(int(s)));
        EXPECT_GT(loudest, 3000) << voice;
    }
}

// A broken list is refused with the line at fault, and what an earlier run wrote stays as it was.
TEST(Generator, RefusesABrokenListAndKeepsTheEarlierOutput)
{
    // badLine is put at the top of the committed copy of file, and expected must occur somewhere
    // in the error output.
    struct Case {
        const char* file;
        const char* badLine;
        const char* expected;
    };
    const Case cases[] = {
        {"pictures.txt", "ok.png tov_gameRun 10x10 nosuchrecipe", "unknown recipe"},
        {"pictures.txt", "ok.png tov_gameRun 0x10 blank", "size"},
        {"pictures.txt", "ok.png tov_gameRun 4096x10 blank", "size"},
        {"pictures.txt", "ok.png nosuchsheet 10x10 blank", "destination"},
        {"pictures.txt", "ok.png file:../escape 10x10 blank", "destination"},
        {"pictures.txt", "../ok.png file 10x10 blank", "plain .png"},
        {"pictures.txt", "back.jpg file 10x10 blank", "listed twice (first on line 1)"},
        {"pictures.txt", "ok.png tov_gameRun 10x10 card style=hand value=11 big=0", "value="},
        {"pictures.txt", "ok.png tov_gameRun 10x10 card style=sideways value=1 big=0", "style="},
        {"pictures.txt", "ok.png tov_gameRun 10x10 blank a=1 a=2", "repeated"},
        {"sounds.txt", "music/x.wav effect kind=nosuchsound", "unknown effect"},
        {"sounds.txt", "/etc/x.wav effect kind=click", "relative"},
        {"sounds.txt", "music/x.wav voice text=碰 speaker=male rate=20", "rate="},
        {"pictures.txt", "ok.png tov_gameRun 60x30 bubble tail=sideways tip=50", "tail="},
        {"pictures.txt", "ok.png tov_gameRun 60x30 panel style=wood columns=a,b centres=10", "centres="},
        {"particles.txt", "particle/x.plist sparkle texture=missing.png", "not generated"},
        {"pictures.txt", "huge.png bangdingshouji 2048x2048 blank\nhuge2.png bangdingshouji 8x8 blank", "do not fit"},
    };
    // The output folder is shared by all the cases and holds one file from the start, so anything
    // a refused run leaves behind shows up at once.
    TemporaryFolder work;
    fs::path output = work.path() / "out";
    fs::create_directories(output);
    {
        std::ofstream(output / "earlier.txt") << "kept";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badLine);
        fs::path lists = work.path() / "lists";
        // Starts from an empty folder, so a line broken for one case cannot carry over into the
        // next.
        fs::remove_all(lists);
        fs::create_directories(lists);
        // All three lists are copied from the committed ones, and just the one under test is
        // changed, so the refusal can be put down to the added line.
        for (const char* name : {"pictures.txt", "sounds.txt", "particles.txt"}) {
            std::ifstream in(listFolder() / name);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The bad line goes first, so the refusal comes before any costly work.
            if (std::string(name) == c.file) text = std::string(c.badLine) + "\n" + text;
            std::ofstream(lists / name) << text;
        }
        RunResult r = runGenerator(lists, output);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.errorOutput.find(c.expected), std::string::npos) << r.errorOutput;
        // The colon after the file name is where the position in the list follows, as in
        // "pictures.txt:1".
        EXPECT_NE(r.errorOutput.find(std::string(c.file) + ":"), std::string::npos)
            << "the message names the list and line";
        auto tree = readTree(output);
        // Checked as an ASSERT because the next line reads the first entry, which an empty tree
        // does not have. Together they show that the refused run neither added, removed nor
        // rewrote a file.
        ASSERT_EQ(tree.size(), 1u) << "a refused run wrote files";
        EXPECT_EQ(std::string(tree.begin()->second.begin(), tree.begin()->second.end()), "kept");
    }
}

}  // namespace
}  // namespace assettest
