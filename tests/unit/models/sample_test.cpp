/*
 * Checks the readers of sample, track-length, fission-track-count and step-heating files, and
 * csv_quote, against files written into a scratch folder, comparing each message, warning and
 * parsed field exactly. SampleFiles makes the folder with mkdtemp in SetUp and removes it in
 * TearDown. Its write puts files in the folder, and its expand turns the {S} and {D} placeholders
 * of expected messages into the sample path and the folder. Table-driven tests clear the folder
 * before each case, so no file of one case can satisfy the next. Every failing read is also
 * checked to leave its output arguments as they were.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "models/sample.h"

namespace fs = std::filesystem;
using namespace models;

namespace {

// A scratch folder for the sample and its length files, removed after each test.
class SampleFiles : public ::testing::Test {
protected:
    // Runs before each test. A fatal failure here makes gtest skip the test body, so no test runs
    // without its folder.
    void SetUp() override
    {
        // mkdtemp needs a writable, NUL-terminated template ending in six X's. It rewrites them in
        // place with a unique suffix and creates the folder with permissions 0700, which is why
        // the template is a non-const std::string passed through data().
        std::string tmpl = (fs::temp_directory_path() / "sampleXXXXXX").string();
        // On failure mkdtemp returns null and dir_ stays unset; the ASSERT ends SetUp there.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        // tmpl now holds the name of the folder that was created, no longer the template.
        dir_ = tmpl;
    }
    // remove_all deletes the folder and everything the test wrote under it, nested folders such as
    // tracks/ or the one with a tab in its name included.
    void TearDown() override { fs::remove_all(dir_); }

    // Writes content to a name relative to the folder and returns the full path. Tests use that
    // path as an absolute file name, as LengthFilesBesideTheSampleOrAnywhere does.
    std::string write(const std::string &name, const std::string &content)
    {
        const fs::path p = dir_ / name;
        // Creates the folders that a name like tracks/f1.txt or sub/x needs. For a plain name the
        // parent is dir_ itself, which already exists, so the call changes nothing.
        fs::create_directories(p.parent_path());
        // Binary mode keeps \r\n and NUL bytes exactly as given. The stream is a temporary
        // destroyed at the end of this statement, so the file is flushed and closed before any
        // reader opens it.
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    // {S} stands for the sample file, {D} for the scratch folder.
    std::string expand(std::string text) const
    {
        // Replaces every {S} with the sample path, then every {D} with the folder. Expected
        // messages are written with placeholders because the folder name differs on every run:
        // "{S}:2:3: ..." becomes the folder, then /s.csv:2:3: ...
        for (const auto &[key, value] : {std::pair<std::string, std::string>{"{S}", sample_path()},
                                         {"{D}", dir_.string()}}) {
            for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
                text.replace(at, key.size(), value);
        }
        return text;
    }
    // Every sample of these tests is s.csv in the scratch folder. Its stem, s, is also the name a
    // single unnamed sample takes, as SamplesOfAProfile and the bad case of a row without a sample
    // name expect.
    std::string sample_path() const { return (dir_ / "s.csv").string(); }

    // Reads a sample that must be valid.
    Sample good(const std::string &content)
    {
        // Writes the content as s.csv and reads it. It uses EXPECT rather than ASSERT because
        // gtest's fatal assertions can only be used in functions returning void, so a failed read
        // logs its message and returns whatever the Sample holds.
        write("s.csv", content);
        Sample s;
        std::string message;
        EXPECT_TRUE(read_sample(sample_path(), &s, &message)) << message;
        return s;
    }

    // Absolute path of the scratch folder, set by SetUp; every file a test writes lies under it.
    fs::path dir_;
};

// One broken sample file. name labels the case in SCOPED_TRACE, sample is the content of s.csv,
// and message is the exact expected error with {S} and {D} placeholders.
struct BadCase {
    const char *name;
    std::string sample;
    // Names are relative to the scratch folder and may hold subfolders: sub/x makes sub a folder,
    // for the case where lengths_file names a folder.
    std::vector<std::pair<std::string, std::string>> files;   // other files of the folder
    std::string message;
};

// Header of the minimal He rows. A row appended to it gives grain, system, radius_um, U_ppm and
// Th_ppm as cells 1 to 5, so a bad U in the fourth cell is reported at column 4: "A1,AHe,50,12a,5"
// gives :2:4.
const std::string kHe = "grain,system,radius_um,U_ppm,Th_ppm\n";

// Each rule of the sample file, broken once.
const std::vector<BadCase> kBadSamples = {
    // The file as a whole.
    {"empty file", "", {}, "{S}: no header: the file is empty or holds only comments and blank lines"},
    {"comments only", "\xEF\xBB\xBF# KX-12\r\n\r\n \t\n# end", {},
     "{S}: no header: the file is empty or holds only comments and blank lines"},
    {"header only", "# rock KX-12\ngrain,system,rmr0\n\n", {}, "{S}: no data row after the header"},
    // The header.
    {"unknown column", "grain,system,raduis_um\nA,AHe,50\n", {},
     "{S}:1:3: unknown column \"raduis_um\"; the columns are grain, sample, elevation_m, depth_m, system, "
     "model, geometry, radius_um, radius_sd_um, U_ppm, Th_ppm, Sm_ppm, eU_rsd, D0_cm2_s, Ea_kJ_mol, stopping, "
     "steps_file, rmr0, rmr0_sd, dpar_um, dpar_sd_um, l0_um, counts_file, zeta, zeta_sd, rho_d, Nd, age_Ma, "
     "age_sd_Ma, lengths_file, ro_pct, ro_sd_pct"},
    {"duplicate column", "grain,system,U_ppm,Th_ppm,u_PPM\n", {},
     "{S}:1:5: duplicate column \"u_PPM\", already column 3"},
    {"empty column name", "grain,,system\n", {}, "{S}:1:2: empty column name"},
    {"trailing comma in the header", "grain,system,rmr0,\nA,AFT,0.8,\n", {}, "{S}:1:4: empty column name"},
    {"no system column", "# KX-12\ngrain,rmr0\nA,0.8\n", {}, "{S}:2: system: missing column: every row needs one"},
    {"no grain column", "system,rmr0\nAFT,0.8\n", {}, "{S}:1: grain: missing column: every row needs one"},
    // The shape of a row.
    {"too few cells", "grain,system,rmr0,dpar_um\nA,AFT\n", {},
     "{S}:2:3: rmr0: the row ends before this column (2 cells for 4 columns)"},
    {"too many cells", "grain,system,rmr0\nA,AFT,0.8,x\n", {},
     "{S}:2:4: extra cell \"x\" beyond the header's columns (4 cells for 3 columns)"},
    {"trailing comma in a row", "grain,system,rmr0\nA,AFT,0.8,\n", {},
     "{S}:2:4: extra cell \"\" beyond the header's columns (4 cells for 3 columns)"},
    {"unterminated quote", "grain,system,rmr0\nA,AFT,0.8\nB,\"AFT,0.8\nC,AFT,0.8\n", {},
     "{S}:3:2: system: the quote that opens this cell is never closed"},
    {"text after a closing quote", "grain,system,rmr0\n\"A\"1,AFT,0.8\n", {},
     "{S}:2:1: grain: text after the closing quote: \"1,AFT,0.8\\n\""},
    {"quote inside a plain cell", "grain,system,rmr0\nA\"1,AFT,0.8\n", {},
     "{S}:2:1: grain: a quote inside a cell that does not start with one (quote the whole cell and "
     "double the inner quotes)"},
    {"NUL byte", std::string("grain,system,rmr0\nA,AFT,0.8\0\n", 29), {},
     "{S}:2:3: rmr0: a NUL byte in the cell: \"0.8\\x00\""},
    {"quote in the header never closed", "grain,\"system\n", {},
     "{S}:1:2: the quote that opens this cell is never closed"},
    // Lines are those where a row starts, after quoted line breaks.
    {"line of a row after a quoted line break", "grain,system,rmr0\n\"A\nupper\",AFT,0.8\r\n\r\nB,AFT,1\r\n", {},
     "{S}:5:3: rmr0: rmr0 must be below 1, found \"1\""},
    // grain and system.
    {"empty grain", "grain,system,rmr0\n  ,AFT,0.8\n", {},
     "{S}:2:1: grain: every row requires a value, the cell is empty"},
    {"duplicate grain", "grain,system,rmr0\nA1,AFT,0.8\n# again\nA1,AFT,0.7\n", {},
     "{S}:4:1: grain: grain \"A1\" is already on line 2"},
    {"empty system", "grain,system,rmr0\nA,,0.8\n", {},
     "{S}:2:2: system: every row requires a value, the cell is empty"},
    {"unknown system", "grain,system,rmr0\nA,apatite,0.8\n", {},
     "{S}:2:2: system: every row takes AHe, ZHe, AFT, ZFT or VR, found \"apatite\""},
    {"a line break in a value stays escaped", "grain,system,rmr0\nA,\"A\nHe\",0.8\n", {},
     "{S}:2:2: system: every row takes AHe, ZHe, AFT, ZFT or VR, found \"A\\nHe\""},
    {"UTF-8 shown, other bytes escaped", "grain,system,rmr0\nA,Zürich\x89,0.8\n", {},
     "{S}:2:2: system: every row takes AHe, ZHe, AFT, ZFT or VR, found \"Zürich\\x89\""},
    // Keywords of the row's system.
    {"apatite law for a zircon", "grain,system,model,radius_um,U_ppm,Th_ppm\nZ,ZHe,rdaam,50,10,5\n", {},
     "{S}:2:3: model: a ZHe row takes zrdaam or arrhenius, found \"rdaam\""},
    {"He law for an AFT row", "grain,system,model,rmr0\nF,AFT,arrhenius,0.8\n", {},
     "{S}:2:3: model: an AFT row takes ketcham2007 or ketcham1999, found \"arrhenius\""},
    {"unknown geometry", "grain,system,geometry,radius_um,U_ppm,Th_ppm\nA,AHe,cube,50,10,5\n", {},
     "{S}:2:3: geometry: an AHe row takes sphere or slab, found \"cube\""},
    {"unknown stopping", "grain,system,radius_um,U_ppm,Th_ppm,stopping\nA,AHe,50,10,5,ziegler\n", {},
     "{S}:2:6: stopping: an AHe row takes ketcham2011 or farley1996, found \"ziegler\""},
    // He values.
    {"missing radius column", "grain,system,U_ppm,Th_ppm\nA1,AHe,10,5\n", {},
     "{S}:2: radius_um: an AHe row requires this column, which the header lacks"},
    {"empty concentration", kHe + "A1,AHe,50,,5\n", {},
     "{S}:2:4: U_ppm: an AHe row requires a value, the cell is empty"},
    {"text in a number", kHe + "A1,AHe,50,12a,5\n", {}, "{S}:2:4: U_ppm: expected a number, found \"12a\""},
    {"comma decimal point", kHe + "A1,AHe,\"50,5\",12,5\n", {},
     "{S}:2:3: radius_um: expected a number, found \"50,5\""},
    {"NaN", kHe + "A1,AHe,NaN,10,5\n", {}, "{S}:2:3: radius_um: NaN is not a value, found \"NaN\""},
    {"infinity", kHe + "A1,AHe,50,inf,5\n", {}, "{S}:2:4: U_ppm: infinity is not a value, found \"inf\""},
    {"overflow", kHe + "A1,AHe,1e999,10,5\n", {},
     "{S}:2:3: radius_um: the number is out of the range of a double, found \"1e999\""},
    {"negative concentration", kHe + "A1,AHe,50,10,-3\n", {},
     "{S}:2:5: Th_ppm: a concentration must be at least 0 ppm, found \"-3\""},
    {"concentration above the whole mass", kHe + "A1,AHe,50,2e6,5\n", {},
     "{S}:2:4: U_ppm: a concentration must be at most 1000000 ppm, found \"2e6\""},
    {"radius 0", kHe + "A1,AHe,0,10,5\n", {}, "{S}:2:3: radius_um: the radius must be above 0 um, found \"0\""},
    {"radius of a rock, not a grain", kHe + "A1,AHe,10000.5,10,5\n", {},
     "{S}:2:3: radius_um: a radius of 10000.5 um is above 500 um, larger than any grain that is dated: is it in um?"},
    {"no parent", "grain,system,radius_um,U_ppm,Th_ppm,Sm_ppm\nA1,AHe,50,0,0,\n", {},
     "{S}:2: U_ppm, Th_ppm, Sm_ppm: U + Th + Sm must be above 0: a grain with no parent makes no He"},
    {"arrhenius without D0", "grain,system,model,radius_um,U_ppm,Th_ppm,D0_cm2_s,Ea_kJ_mol\n"
                             "A1,AHe,arrhenius,50,10,5,,138\n", {},
     "{S}:2:7: D0_cm2_s: the arrhenius model requires a value, the cell is empty"},
    {"arrhenius without an Ea column", "grain,system,model,radius_um,U_ppm,Th_ppm,D0_cm2_s\n"
                                       "A1,ZHe,Arrhenius,50,10,5,0.46\n", {},
     "{S}:2: Ea_kJ_mol: the arrhenius model requires this column, which the header lacks"},
    {"Ea of 0", "grain,system,model,radius_um,U_ppm,Th_ppm,D0_cm2_s,Ea_kJ_mol\n"
                "A1,AHe,arrhenius,50,10,5,0.46,0\n", {},
     "{S}:2:8: Ea_kJ_mol: Ea must be above 0 kJ/mol, found \"0\""},
    {"D0 with the damage law", "grain,system,radius_um,U_ppm,Th_ppm,D0_cm2_s\nA1,AHe,50,10,5,1e-3\n", {},
     "{S}:2:6: D0_cm2_s: an AHe row with model rdaam leaves this cell empty, found \"1e-3\""},
    // Cells of the other system.
    {"shifted AFT row", "grain,system,radius_um,rmr0\nF,AFT,0.8,\n", {},
     "{S}:2:3: radius_um: an AFT row leaves this cell empty, found \"0.8\""},
    {"Dpar of a zircon", "grain,system,radius_um,U_ppm,Th_ppm,dpar_um\nZ,ZHe,50,10,5,1.8\n", {},
     "{S}:2:6: dpar_um: a ZHe row leaves this cell empty, found \"1.8\""},
    // AFT values.
    {"no kinetic parameter", "grain,system,rmr0,dpar_um,l0_um\nF,AFT,,,16.2\n", {},
     "{S}:2: rmr0, dpar_um: an AFT row requires rmr0 or dpar_um (a kinetic parameter is never guessed)"},
    {"rmr0 of 1", "grain,system,rmr0\nF,AFT,1\n", {}, "{S}:2:3: rmr0: rmr0 must be below 1, found \"1\""},
    {"negative rmr0", "grain,system,rmr0\nF,AFT,-0.1\n", {},
     "{S}:2:3: rmr0: rmr0 must be at least 0, found \"-0.1\""},
    {"Dpar of 0", "grain,system,dpar_um\nF,AFT,0\n", {}, "{S}:2:3: dpar_um: Dpar must be above 0 um, found \"0\""},
    {"l0 too long", "grain,system,rmr0,l0_um\nF,AFT,0.8,26\n", {},
     "{S}:2:4: l0_um: l0 must be at most 25 um, found \"26\""},
    // The observed age.
    {"age without its sd", "grain,system,rmr0,age_Ma,age_sd_Ma\nF,AFT,0.8,45,\n", {},
     "{S}:2:5: age_sd_Ma: an age (age_Ma) requires a value, the cell is empty"},
    {"age without an sd column", "grain,system,rmr0,age_Ma\nF,AFT,0.8,45\n", {},
     "{S}:2: age_sd_Ma: an age (age_Ma) requires this column, which the header lacks"},
    {"sd without its age", "grain,system,rmr0,age_Ma,age_sd_Ma\nF,AFT,0.8,,2\n", {},
     "{S}:2:4: age_Ma: a 1-sigma (age_sd_Ma) requires a value, the cell is empty"},
    {"negative age", "grain,system,rmr0,age_Ma,age_sd_Ma\nF,AFT,0.8,-1,2\n", {},
     "{S}:2:4: age_Ma: the age must be at least 0 Ma, found \"-1\""},
    {"sd of 0", "grain,system,rmr0,age_Ma,age_sd_Ma\nF,AFT,0.8,45,0\n", {},
     "{S}:2:5: age_sd_Ma: the 1-sigma of the age must be above 0 Ma, found \"0\""},
    // Length files.
    {"length file missing", "grain,system,rmr0,lengths_file\nF,AFT,0.8,none.txt\n", {},
     "{S}:2:4: lengths_file: length file \"{D}/none.txt\": cannot open: No such file or directory"},
    {"length file a folder", "grain,system,rmr0,lengths_file\nF,AFT,0.8,sub\n", {{"sub/x", "1"}},
     "{S}:2:4: lengths_file: length file \"{D}/sub\": not a regular file"},
    {"length file with a bad line", "grain,system,rmr0,lengths_file\nF,AFT,0.8,len.txt\n",
     {{"len.txt", "# KX-12\n14.2\n13.x\n"}}, "{D}/len.txt:3:1: length_um: expected a number, found \"13.x\""},
    {"length file mixing angles", "grain,system,rmr0,lengths_file\nF,AFT,0.8,len.txt\n",
     {{"len.txt", "14.1,30\n13.2\n"}},
     "{D}/len.txt:2:2: c_axis_angle_deg: this track has no angle, the first track (line 1) has one: "
     "either every track has an angle or none has"},
    {"length file without a track", "grain,system,rmr0,lengths_file\nF,AFT,0.8,len.txt\n",
     {{"len.txt", "length_um\n# none measured\n"}}, "{D}/len.txt: no track in the file"},
    // Samples and their positions.
    {"elevations and depths", "grain,system,rmr0,elevation_m,depth_m\nF,AFT,0.8,100,\n", {},
     "{S}:1: elevation_m, depth_m: a file gives its samples' elevations or their depths, not both"},
    {"a sample at two elevations", "grain,sample,system,rmr0,elevation_m\nF1,KX,AFT,0.8,1200\nF2,KX,AFT,0.8,1250\n", {},
     "{S}:3:5: elevation_m: sample \"KX\" is at 1200 m on line 2, this row says \"1250\": every row of a sample "
     "gives the same elevation_m"},
    {"a row without its sample's elevation", "grain,sample,system,rmr0,elevation_m\nF1,KX,AFT,0.8,1200\nF2,KX,AFT,0.8,\n",
     {}, "{S}:3:5: elevation_m: sample \"KX\" is at 1200 m on line 2, this row leaves the cell empty: every row of a "
         "sample gives the same elevation_m"},
    {"a position on a later row only", "grain,sample,system,rmr0,depth_m\nF1,KX,AFT,0.8,\nF2,KX,AFT,0.8,30\n", {},
     "{S}:3:5: depth_m: sample \"KX\" has no depth_m on line 2, this row says \"30\": every row of a sample gives the "
     "same depth_m"},
    {"several samples without positions", "grain,sample,system,rmr0\nF1,KX,AFT,0.8\nF1,KY,AFT,0.8\nF1,KZ,AFT,0.8\n", {},
     "{S}: elevation_m, depth_m: the file holds 3 samples (\"KX\", \"KY\", ...): a profile needs the elevation_m or "
     "depth_m of each"},
    {"one sample of two without its depth", "grain,sample,system,rmr0,depth_m\nF1,KX,AFT,0.8,10\nF1,KY,AFT,0.8,\n", {},
     "{S}:3:5: depth_m: sample \"KY\" has no depth_m: a file of several samples needs the position of each"},
    {"a row without a sample name joins the file's sample", "grain,sample,system,rmr0\nF1,KX,AFT,0.8\nF2,,AFT,0.8\n",
     {}, "{S}: elevation_m, depth_m: the file holds 2 samples (\"KX\", \"s\"): a profile needs the elevation_m or "
         "depth_m of each"},
    {"elevation in feet", "grain,system,rmr0,elevation_m\nF,AFT,0.8,12500\n", {},
     "{S}:2:4: elevation_m: elevation 12500 m is above the highest summit (8849 m): is it in feet?"},
    {"negative depth", "grain,system,rmr0,depth_m\nF,AFT,0.8,-5\n", {},
     "{S}:2:4: depth_m: the depth must be at least 0 m, found \"-5\""},
    {"a grain twice in one sample", "grain,sample,system,rmr0,elevation_m\nF1,KX,AFT,0.8,100\nF1,KY,AFT,0.8,50\n"
                                    "F1,KX,AFT,0.8,100\n", {},
     "{S}:4:1: grain: grain \"F1\" is already on line 2"},
    // Uncertainties of a grain's parameters.
    {"negative radius_sd_um", "grain,system,radius_um,radius_sd_um,U_ppm,Th_ppm\nA,AHe,60,-1,10,5\n", {},
     "{S}:2:4: radius_sd_um: the 1-sigma of the radius must be at least 0 um, found \"-1\""},
    {"eU_rsd not a number", "grain,system,radius_um,U_ppm,Th_ppm,eU_rsd\nA,AHe,60,10,5,nan\n", {},
     "{S}:2:6: eU_rsd: NaN is not a value, found \"nan\""},
    {"dpar_sd_um when rmr0 wins", "grain,system,rmr0,dpar_um,dpar_sd_um\nF,AFT,0.8,2,0.1\n", {},
     "{S}:2:5: dpar_sd_um: rmr0 is given and wins over dpar_um: its uncertainty goes in rmr0_sd"},
    {"dpar_sd_um without Dpar", "grain,system,rmr0,dpar_sd_um\nF,AFT,0.8,0.1\n", {},
     "{S}:2:4: dpar_sd_um: an uncertainty of Dpar needs dpar_um, the cell of dpar_um is empty"},
    {"rmr0_sd without rmr0", "grain,system,dpar_um,rmr0_sd\nF,AFT,2,0.05\n", {},
     "{S}:2:4: rmr0_sd: an uncertainty of rmr0 needs rmr0, the cell of rmr0 is empty"},
    {"radius_sd_um of an AFT row", "grain,system,rmr0,radius_sd_um\nF,AFT,0.8,3\n", {},
     "{S}:2:4: radius_sd_um: an AFT row leaves this cell empty, found \"3\""},
    // Vitrinite reflectance.
    {"VR without %Ro", "grain,system,ro_pct,ro_sd_pct\nV,VR,,0.05\n", {},
     "{S}:2:3: ro_pct: a VR row requires a value, the cell is empty"},
    {"VR without a 1-sigma column", "grain,system,ro_pct\nV,VR,0.6\n", {},
     "{S}:2: ro_sd_pct: a VR row requires this column, which the header lacks"},
    {"%Ro of 0", "grain,system,ro_pct,ro_sd_pct\nV,VR,0,0.05\n", {},
     "{S}:2:3: ro_pct: %Ro must be above 0 %, found \"0\""},
    {"an age of a vitrinite", "grain,system,ro_pct,ro_sd_pct,age_Ma,age_sd_Ma\nV,VR,0.6,0.05,10,1\n", {},
     "{S}:2:5: age_Ma: a VR row leaves this cell empty, found \"10\""},
    {"unknown vitrinite model", "grain,system,model,ro_pct,ro_sd_pct\nV,VR,easyrodl,0.6,0.05\n", {},
     "{S}:2:3: model: a VR row takes easyro or basinro, found \"easyrodl\""},
    // Zircon fission track.
    {"zircon lengths with angles", "grain,system,lengths_file\nZ,ZFT,z.txt\n", {{"z.txt", "length_um\n10.5\n9,30\n"}},
     "{D}/z.txt:3:2: c_axis_angle_deg: this track has an angle, the header (line 1) has none: either every track has "
     "an angle or none has"},
    {"zircon lengths all with angles", "grain,system,lengths_file\nZ,ZFT,z.txt\n", {{"z.txt", "10.5,30\n9,60\n"}},
     "{D}/z.txt:1:2: c_axis_angle_deg: zircon tracks are not projected on the c axis: a ZFT length file gives "
     "lengths only"},
    {"Dpar of a zircon fission-track row", "grain,system,dpar_um\nZ,ZFT,2\n", {},
     "{S}:2:3: dpar_um: a ZFT row leaves this cell empty, found \"2\""},
    {"apatite law for zircon tracks", "grain,system,model\nZ,ZFT,ketcham2007\n", {},
     "{S}:2:3: model: a ZFT row takes guenthner2013 or yamada2007, found \"ketcham2007\""},
    // Fission-track counts.
    {"counts without zeta", "grain,system,dpar_um,counts_file,zeta,zeta_sd,rho_d,Nd\nF,AFT,2,c.csv,,5,1.2e6,4000\n",
     {{"c.csv", "40,80\n22,25\n"}},
     "{S}:2:5: zeta: a row with external-detector counts (Ns,Ni) requires a value, the cell is empty"},
    {"external-detector counts without a dosimeter column", "grain,system,dpar_um,counts_file,zeta,zeta_sd\n"
                                                            "F,AFT,2,c.csv,350,10\n",
     {{"c.csv", "40,80\n"}}, "{S}:2: rho_d: a row with external-detector counts (Ns,Ni) requires this column, which the "
                             "header lacks"},
    {"Nd not a whole number", "grain,system,dpar_um,counts_file,zeta,zeta_sd,rho_d,Nd\nF,AFT,2,c.csv,350,10,1.2e6,4000.5\n",
     {{"c.csv", "40,80\n"}}, "{S}:2:8: Nd: Nd is a whole number, found \"4000.5\""},
    {"zeta of 0", "grain,system,dpar_um,counts_file,zeta,zeta_sd,rho_d,Nd\nF,AFT,2,c.csv,0,10,1.2e6,4000\n",
     {{"c.csv", "40,80\n"}}, "{S}:2:5: zeta: zeta must be above 0, found \"0\""},
    {"LA-ICP-MS counts with a dosimeter", "grain,system,dpar_um,counts_file,zeta,zeta_sd,rho_d,Nd\n"
                                          "F,AFT,2,la.csv,0.006,0.0002,1.2e6,\n",
     {{"la.csv", "30,1e-4,12\n"}},
     "{S}:2:7: rho_d: LA-ICP-MS counts have no dosimeter: a row with them leaves this cell empty, found \"1.2e6\""},
    {"counts and an age", "grain,system,dpar_um,counts_file,zeta,zeta_sd,rho_d,Nd,age_Ma,age_sd_Ma\n"
                          "F,AFT,2,c.csv,350,10,1.2e6,4000,60,5\n",
     {{"c.csv", "40,80\n"}},
     "{S}:2:9: age_Ma: an AFT row with counts_file has its counts as its observation: leave age_Ma and age_sd_Ma "
     "empty (the same tracks would count twice)"},
    {"zeta without counts", "grain,system,dpar_um,zeta\nF,AFT,2,350\n", {},
     "{S}:2:4: zeta: an AFT row without counts_file leaves this cell empty, found \"350\""},
    {"counts file missing", "grain,system,dpar_um,counts_file\nF,AFT,2,none.csv\n", {},
     "{S}:2:4: counts_file: counts file \"{D}/none.csv\": cannot open: No such file or directory"},
    {"a count that is not whole", "grain,system,dpar_um,counts_file,zeta,zeta_sd,rho_d,Nd\nF,AFT,2,c.csv,350,10,1e6,4000\n",
     {{"c.csv", "Ns,Ni\n40,80\n22,2.5\n"}}, "{D}/c.csv:3:2: Ni: a track count is a whole number, found \"2.5\""},
    // Step heating.
    {"steps of a zircon", "grain,system,radius_um,U_ppm,Th_ppm,steps_file\nZ,ZHe,60,100,50,st.csv\n", {},
     "{S}:2:6: steps_file: a ZHe row leaves this cell empty, found \"st.csv\""},
    {"a step of no duration", "grain,system,radius_um,U_ppm,Th_ppm,steps_file\nA,AHe,60,10,5,st.csv\n",
     {{"st.csv", "T_C,duration_min,He3,He3_sd,He4,He4_sd\n250,30,1,0.1,2,0.1\n300,0,1,0.1,2,0.1\n"}},
     "{D}/st.csv:3:2: duration_min: the duration must be above 0 min, found \"0\""},
    {"steps file missing", "grain,system,radius_um,U_ppm,Th_ppm,steps_file\nA,AHe,60,10,5,none.csv\n", {},
     "{S}:2:6: steps_file: steps file \"{D}/none.csv\": cannot open: No such file or directory"},
    // What no sample can hold, with its likely cause.
    {"an age in ka", "grain,system,rmr0,age_Ma,age_sd_Ma\nF,AFT,0.8,134230,5000\n", {},
     "{S}:2:4: age_Ma: age 134230 Ma is older than the Earth (4567 Ma): are the ages in ka?"},
    {"an age in years", "grain,system,rmr0,age_Ma,age_sd_Ma\nF,AFT,0.8,5.2e7,3e6\n", {},
     "{S}:2:4: age_Ma: age 52000000 Ma is older than the Earth (4567 Ma): are the ages in years?"},
    {"a radius in mm", kHe + "A1,AHe,0.062,10,5\n", {},
     "{S}:2:3: radius_um: a radius of 0.062 um is below 5 um: alpha ejection leaves such a grain no He: is the "
     "radius in mm?"},
    {"a radius of 3 um", kHe + "A1,AHe,3,10,5\n", {},
     "{S}:2:3: radius_um: a radius of 3 um is below 5 um: alpha ejection leaves such a grain no He"},
    {"Dpar 21", "grain,system,dpar_um\nF,AFT,21\n", {},
     "{S}:2:3: dpar_um: Dpar 21 um is out of the domain of the annealing laws (0.5 to 5 um; rmr0 is 0 above 4.58 um)"},
    {"Dpar 0.3", "grain,system,dpar_um\nF,AFT,0.3\n", {},
     "{S}:2:3: dpar_um: Dpar 0.3 um is out of the domain of the annealing laws (0.5 to 5 um; rmr0 is 0 above 4.58 um)"},
};

}  // namespace

TEST_F(SampleFiles, EachBrokenRuleGivesItsMessageAndNoSample)
{
    for (const BadCase &c : kBadSamples) {
        SCOPED_TRACE(c.name);
        // The folder is emptied and made again so that files of earlier cases, such as len.txt or
        // sub/x, are gone; the missing-file cases depend on this.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // s.csv is written even when the case's content is empty, so the empty-file case reads a
        // file of zero bytes rather than a missing one.
        write("s.csv", c.sample);
        for (const auto &[name, content] : c.files)
            write(name, content);
        Sample s;
        // A sentinel path: after a failed read s must still hold it and no data, which shows that
        // read_sample fills its output only on success.
        s.path = "untouched";
        std::string message;
        EXPECT_FALSE(read_sample(sample_path(), &s, &message));
        // The comparison is exact, so any change of wording, column number or quoting of a value
        // breaks these cases. Found values are quoted with line breaks, NUL and non-UTF-8 bytes
        // escaped, as "A\nHe", "0.8\x00" and "Zürich\x89" show.
        EXPECT_EQ(message, expand(c.message));
        EXPECT_EQ(s.path, "untouched");
        EXPECT_TRUE(s.data.empty());
    }
}

// Failures about the file itself name the path as given, with no line or column.
TEST_F(SampleFiles, FileThatCannotBeReadIsNamedAsGiven)
{
    Sample s;
    std::string message;
    // The reason is the system's text for a missing file, so the expected string assumes that
    // wording.
    EXPECT_FALSE(read_sample((dir_ / "none.csv").string(), &s, &message));
    EXPECT_EQ(message, expand("{D}/none.csv: cannot open: No such file or directory"));
    // A folder passed as the sample gets its own message rather than an open error.
    EXPECT_FALSE(read_sample(dir_.string(), &s, &message));
    EXPECT_EQ(message, expand("{D}: a folder, not a file"));

    // A file above 64 MiB is refused (a sparse file: nothing is written).
    const std::string big = write("big.csv", "");
    // 64 << 20 is 67108864 bytes, 64 MiB, so the file is one byte over the limit. resize_file
    // extends it without writing data, which takes no space on filesystems with sparse files.
    fs::resize_file(big, (std::uintmax_t(64) << 20) + 1);
    EXPECT_FALSE(read_sample(big, &s, &message));
    // The message names the path exactly as passed, here the one write returned.
    EXPECT_EQ(message, big + ": the file is larger than 64 MiB");
}

// A cell of 1048576 (1 << 20) sevens followed by x fails to parse as a number. The message quotes
// only the first 60 bytes of the value, followed by ..., which keeps a message from an enormous
// line short.
TEST_F(SampleFiles, LongValueIsCutInTheMessage)
{
    // A 1 MB line: the message quotes the first 60 bytes of the value.
    write("s.csv", "grain,system,rmr0\nF,AFT," + std::string(1 << 20, '7') + "x\n");
    Sample s;
    std::string message;
    EXPECT_FALSE(read_sample(sample_path(), &s, &message));
    // The trailing x lies past the cut, so the quoted value shows only sevens.
    EXPECT_EQ(message, expand("{S}:2:3: rmr0: expected a number, found \"" + std::string(60, '7') + "...\""));
}

// The header lists the He and AFT columns in reverse order and in mixed case. Cells are matched to
// columns by header position and column names are compared without case; keywords such as ahe,
// ARRHENIUS and Ketcham1999 are accepted in any case too.
TEST_F(SampleFiles, EveryColumnInAnyOrderAndCase)
{
    write("lengths.txt", "14.2\n13.1\n");
    const std::string header =
        "LENGTHS_FILE,Age_sd_Ma,AGE_MA,l0_UM,DPAR_UM,RMR0,Stopping,EA_KJ_MOL,d0_cm2_s,sm_ppm,"
        "th_ppm,u_ppm,Radius_um,GEOMETRY,MODEL,System,Grain";
    // The exact EXPECT_EQ comparisons of doubles below rely on the reader converting each decimal
    // text to the same double as the compiler does for the literal. 10.125, 20.25, 40.5 and 62.5
    // are exact in binary either way.
    const Sample s = good(header + "\n"
                          ",1.5,25.3,,,,farley1996,138,0.6071,40.5,20.25,10.125,62.5,slab,ARRHENIUS,ahe,A1\n"
                          ",3,80,,,,,,,,150,300,45,,,ZHe,Z1\n"
                          "lengths.txt,2.5,40,16.3,1.75,0.83,,,,,,,,,Ketcham1999,aft,F1\n");
    ASSERT_EQ(s.data.size(), 3u);
    EXPECT_EQ(s.path, sample_path());
    // header keeps each name as written in the file, case included, not a normalised form.
    ASSERT_EQ(s.header.size(), 17u);
    EXPECT_EQ(s.header[0], "LENGTHS_FILE");
    EXPECT_EQ(s.header[16], "Grain");

    const Datum &a = s.data[0];
    EXPECT_EQ(a.grain, "A1");
    EXPECT_EQ(a.line, 2);
    EXPECT_EQ(a.system, System::AHe);
    EXPECT_EQ(a.he_law, HeLaw::Arrhenius);
    EXPECT_EQ(a.geometry, Geometry::Slab);
    EXPECT_EQ(a.stopping, Stopping::Farley1996);
    EXPECT_EQ(a.radius_um, 62.5);
    EXPECT_EQ(a.U_ppm, 10.125);
    EXPECT_EQ(a.Th_ppm, 20.25);
    EXPECT_EQ(a.Sm_ppm, 40.5);
    EXPECT_EQ(a.D0_cm2_s, 0.6071);
    EXPECT_EQ(a.Ea_kJ_mol, 138.0);
    EXPECT_TRUE(a.has_age);
    EXPECT_EQ(a.age_Ma, 25.3);
    EXPECT_EQ(a.age_sd_Ma, 1.5);
    // cells holds the text of every cell in header order, unchanged: index 0 is the empty
    // LENGTHS_FILE cell, 14 the MODEL cell still in upper case, and 16 the grain.
    ASSERT_EQ(a.cells.size(), 17u);
    EXPECT_EQ(a.cells[0], "");
    EXPECT_EQ(a.cells[14], "ARRHENIUS");
    EXPECT_EQ(a.cells[16], "A1");

    const Datum &z = s.data[1];
    EXPECT_EQ(z.system, System::ZHe);
    // The ZHe row leaves MODEL empty, so it takes Zrdaam, and its empty sm_ppm reads as 0.
    EXPECT_EQ(z.he_law, HeLaw::Zrdaam);
    EXPECT_EQ(z.radius_um, 45.0);
    EXPECT_EQ(z.U_ppm, 300.0);
    EXPECT_EQ(z.Th_ppm, 150.0);
    EXPECT_EQ(z.Sm_ppm, 0.0);
    EXPECT_EQ(z.age_Ma, 80.0);

    const Datum &f = s.data[2];
    EXPECT_EQ(f.system, System::AFT);
    EXPECT_EQ(f.ft_law, FtLaw::Ketcham1999);
    // The AFT row fills rmr0, Dpar and l0 together, and each has_ flag records a filled cell.
    // has_dpar stays true even though rmr0 is the parameter that wins.
    EXPECT_TRUE(f.has_rmr0 && f.has_dpar && f.has_l0);
    EXPECT_EQ(f.rmr0, 0.83);
    EXPECT_EQ(f.dpar_um, 1.75);
    EXPECT_EQ(f.l0_um, 16.3);
    // lengths_file keeps the cell's text, while the tracks themselves were read from lengths.txt,
    // written beside s.csv at the start of the test.
    EXPECT_EQ(f.lengths_file, "lengths.txt");
    ASSERT_EQ(f.lengths.tracks.size(), 2u);
    EXPECT_FALSE(f.lengths.has_angles);
    EXPECT_EQ(f.lengths.tracks[0].length_um, 14.2);
    EXPECT_EQ(f.lengths.tracks[1].length_um, 13.1);
    EXPECT_EQ(f.age_sd_Ma, 2.5);
}

TEST_F(SampleFiles, CsvSyntaxOfSpreadsheetsAndHands)
{
    // Byte-order mark, CR LF, comments and blank lines, spaces around cells,
    // a quoted cell holding a comma, doubled quotes and a line break, a quoted
    // number.
    const Sample s = good("\xEF\xBB\xBF# rock KX-12\r\n"
                          "\r\n"
                          "grain , system,rmr0\r\n"
                          "\"KX-12, \"\"east\"\" face\nsecond line\",AFT,0.8\r\n"
                          "  # a comment between rows\r\n"
                          "\t\r\n"
                          "  B2\t,\tAFT , \"0.75\"  \r\n"
                          "\"#3\",AFT,0");
    ASSERT_EQ(s.data.size(), 3u);
    EXPECT_EQ(s.header, (std::vector<std::string>{"grain", "system", "rmr0"}));
    // Inside a quoted cell, doubled quotes become one quote, the line break is kept and the comma
    // is part of the value, not a separator.
    EXPECT_EQ(s.data[0].grain, "KX-12, \"east\" face\nsecond line");
    EXPECT_EQ(s.data[0].line, 4);
    EXPECT_EQ(s.data[0].rmr0, 0.8);
    // Spaces and tabs around a cell are trimmed outside quotes, so "  B2\t" reads as B2. The
    // quoted "0.75" with spaces after it still parses as a number.
    EXPECT_EQ(s.data[1].grain, "B2");
    EXPECT_EQ(s.data[1].line, 8);
    EXPECT_EQ(s.data[1].rmr0, 0.75);
    // cells stores the trimmed, unquoted values, not the raw text of the line.
    EXPECT_EQ(s.data[1].cells, (std::vector<std::string>{"B2", "AFT", "0.75"}));
    // A leading # starts a comment only outside quotes; quoted, #3 is a grain name.
    EXPECT_EQ(s.data[2].grain, "#3");
    EXPECT_EQ(s.data[2].line, 9);
    EXPECT_EQ(s.data[2].rmr0, 0.0);
}

TEST_F(SampleFiles, EmptyCellsTakeTheDefaults)
{
    // Empty cells of optional columns take defaults. The bounds include their limits: a radius of
    // 500 um is accepted because only radii above 500 are refused, and so are an age of 0 with an
    // sd of 0.1 and an l0 of 25 um. U = Th = 0 with Sm = 1 passes, since only U + Th + Sm must be
    // above 0.
    const Sample s = good("grain,system,model,geometry,stopping,radius_um,U_ppm,Th_ppm,Sm_ppm,rmr0,dpar_um,"
                          "l0_um,age_Ma,age_sd_Ma,lengths_file\n"
                          "A,AHe,,,,50,10,5,,,,,,,\n"
                          "Z,ZHe,,,,500,0,0,1,,,,0,0.1,\n"
                          "F,AFT,,,,,,,,,2.1,25,,,\n");
    ASSERT_EQ(s.data.size(), 3u);
    const Datum &a = s.data[0];
    // Empty model, geometry and stopping give Rdaam, Sphere and Ketcham2011 for an AHe row.
    EXPECT_EQ(a.he_law, HeLaw::Rdaam);
    EXPECT_EQ(a.geometry, Geometry::Sphere);
    EXPECT_EQ(a.stopping, Stopping::Ketcham2011);
    EXPECT_EQ(a.Sm_ppm, 0.0);
    // Empty age_Ma and age_sd_Ma together mean no age, not an error; the broken cases refuse only
    // one of the two filled alone.
    EXPECT_FALSE(a.has_age);
    // The bounds themselves are values: a radius of 500 um, Sm as the only
    // parent, an age of 0.
    const Datum &z = s.data[1];
    EXPECT_EQ(z.he_law, HeLaw::Zrdaam);
    EXPECT_EQ(z.radius_um, 500.0);
    EXPECT_EQ(z.Sm_ppm, 1.0);
    EXPECT_TRUE(z.has_age);
    EXPECT_EQ(z.age_Ma, 0.0);
    const Datum &f = s.data[2];
    // An empty model on an AFT row gives Ketcham2007. Dpar alone is enough as the kinetic
    // parameter, and has_rmr0 stays false.
    EXPECT_EQ(f.ft_law, FtLaw::Ketcham2007);
    EXPECT_FALSE(f.has_rmr0);
    EXPECT_TRUE(f.has_dpar);
    EXPECT_EQ(f.dpar_um, 2.1);
    EXPECT_EQ(f.l0_um, 25.0);
    EXPECT_EQ(f.lengths_file, "");
    EXPECT_TRUE(f.lengths.tracks.empty());
}

TEST_F(SampleFiles, LengthFilesBesideTheSampleOrAnywhere)
{
    // A relative name is found beside the sample (not in the working folder);
    // an absolute one where it says.
    write("tracks/f1.txt", "# measured by hand\r\nLength_um,C_Axis_Angle_Deg\r\n14.2,35.5\r\n\r\n12.9,90\r\n");
    // write returns the absolute path, which goes into the sample as an absolute lengths_file. It
    // is quoted so that a comma or leading space in the temporary folder's name would still read
    // back as one cell.
    const std::string elsewhere = write("other/f2.txt", "25\n0.5\n");
    const Sample s = good("grain,system,rmr0,lengths_file\nF1,AFT,0.8,tracks/f1.txt\nF2,AFT,0.8,\"" +
                          elsewhere + "\"\n");
    ASSERT_EQ(s.data.size(), 2u);
    const TrackLengths &t1 = s.data[0].lengths;
    // f1.txt has a comment, a mixed-case header, CR LF line ends and a blank line. The header's
    // angle column makes has_angles true, and the blank line adds no track.
    EXPECT_TRUE(t1.has_angles);
    ASSERT_EQ(t1.tracks.size(), 2u);
    EXPECT_EQ(t1.tracks[0].length_um, 14.2);
    EXPECT_EQ(t1.tracks[0].angle_deg, 35.5);
    EXPECT_EQ(t1.tracks[1].length_um, 12.9);
    EXPECT_EQ(t1.tracks[1].angle_deg, 90.0);
    const TrackLengths &t2 = s.data[1].lengths;
    // f2.txt has no header: its first line is a number, so it is a track. 25 and 0.5 lie within
    // the length bounds, above 0 and at most 25 um.
    EXPECT_FALSE(t2.has_angles);
    ASSERT_EQ(t2.tracks.size(), 2u);
    EXPECT_EQ(t2.tracks[0].length_um, 25.0);
    EXPECT_EQ(t2.tracks[1].length_um, 0.5);
}

TEST_F(SampleFiles, FolderNameWithAControlCharacter)
{
    // The length file is found beside the sample by the real name; messages
    // show the name escaped, on one line.
    write("tab\there/len.txt", "14.2\n");
    // The folder name holds a real tab character. len.txt and bad.txt sit beside s.csv in it, so
    // finding len.txt shows the lookup uses the actual bytes of the name.
    write("tab\there/bad.txt", "14.2,x\n");
    const std::string sample = write("tab\there/s.csv", "grain,system,rmr0,lengths_file\nF,AFT,0.8,len.txt\n");
    Sample s;
    std::string message;
    ASSERT_TRUE(read_sample(sample, &s, &message)) << message;
    ASSERT_EQ(s.data[0].lengths.tracks.size(), 1u);
    EXPECT_EQ(s.data[0].lengths.tracks[0].length_um, 14.2);

    write("tab\there/s.csv", "grain,system,rmr0,lengths_file\nF,AFT,0.8,bad.txt\n");
    EXPECT_FALSE(read_sample(sample, &s, &message));
    // In the message the tab appears as a backslash followed by t, the C++ literal \\t, so the
    // message stays on one line.
    EXPECT_EQ(message, expand("{D}/tab\\there/bad.txt:1:2: c_axis_angle_deg: expected a number, found \"x\""));
    // Row 3 has rmr0 = 1, which is itself refused, but the expected message is row 2's missing
    // file: rows are checked in order and the first fault is the one reported.
    write("tab\there/s.csv", "grain,system,rmr0,lengths_file\nF,AFT,0.8,none.txt\nG,AFT,1\n");
    EXPECT_FALSE(read_sample(sample, &s, &message));
    EXPECT_EQ(message, expand("{D}/tab\\there/s.csv:2:4: lengths_file: length file \"{D}/tab\\there/none.txt\": "
                              "cannot open: No such file or directory"));
}

TEST_F(SampleFiles, BrokenTrackLengthFiles)
{
    // Each expected message starts with {L}, exactly three characters, which the loop replaces
    // with the path of len.txt. A first cell that is a number makes its line a track, never a
    // header. A line may hold only a length and an angle, and an empty angle cell is an error, not
    // a missing angle. Angles run from 0 to 180 inclusive.
    const std::pair<std::string, std::string> cases[] = {
        {"", "{L}: no track in the file"},
        {"length_um,c_axis_angle_deg\n", "{L}: no track in the file"},
        {"Length (um),angle,x\n14,20\n", "{L}:1:3: extra cell \"x\": a track has a length and at most an angle"},
        {"14,30,x\n", "{L}:1:3: extra cell \"x\": a track has a length and at most an angle"},
        {"14,\n", "{L}:1:2: c_axis_angle_deg: a value is required, the cell is empty"},
        {"0\n", "{L}:1:1: length_um: a track length must be above 0 um, found \"0\""},
        {"25.01\n", "{L}:1:1: length_um: a track length must be at most 25 um, found \"25.01\""},
        {"14,-1\n", "{L}:1:2: c_axis_angle_deg: the angle to the c axis must be at least 0 degrees, found \"-1\""},
        {"# KX-12\n14,181\n", "{L}:2:2: c_axis_angle_deg: the angle to the c axis must be at most 180 degrees, found \"181\""},
        // A first line that holds a value is a track, never a header to skip.
        {"13.x\n14\n", "{L}:1:1: length_um: expected a number, found \"13.x\""},
        {"nan\n14\n", "{L}:1:1: length_um: NaN is not a value, found \"nan\""},
        {",30\n14,20\n", "{L}:1:1: length_um: a value is required, the cell is empty"},
        {"14\nnan\n", "{L}:2:1: length_um: NaN is not a value, found \"nan\""},
        {"length_um,c_axis_angle_deg\n14,20\n\n13\n",
         "{L}:4:2: c_axis_angle_deg: this track has no angle, the header (line 1) has one: "
         "either every track has an angle or none has"},
        {"length_um\n14\n13,20\n",
         "{L}:3:2: c_axis_angle_deg: this track has an angle, the header (line 1) has none: "
         "either every track has an angle or none has"},
        {"14\n\"13\n", "{L}:2:1: length_um: the quote that opens this cell is never closed"},
    };
    const std::string path = (dir_ / "len.txt").string();
    for (const auto &[content, expected] : cases) {
        SCOPED_TRACE(content);
        write("len.txt", content);
        TrackLengths t;
        // has_angles is preset to true and must still be true after each failure, showing that a
        // failed read leaves t as it was; several of these files would otherwise set it false.
        t.has_angles = true;
        std::string message;
        EXPECT_FALSE(read_track_lengths(path, &t, &message));
        std::string want = expected;
        // replace(0, 3, path) swaps the leading {L} for the file path.
        want.replace(0, 3, path);
        EXPECT_EQ(message, want);
        EXPECT_TRUE(t.has_angles);      // untouched
    }
    TrackLengths t;
    std::string message;
    // /dev/null exists but is a character device, so the reader refuses it as not a regular file
    // instead of reading it as an empty one.
    EXPECT_FALSE(read_track_lengths("/dev/null", &t, &message));
    EXPECT_EQ(message, "/dev/null: not a regular file");
}

// The cases shown quote values holding a comma, a quote, a line break, a leading space or a
// leading #, with inner quotes doubled. Plain text such as KX-12 and the empty value pass through
// unchanged.
TEST(CsvQuote, QuotesWhatWouldNotReadBackAndNothingElse)
{
    EXPECT_EQ(csv_quote("KX-12"), "KX-12");
    EXPECT_EQ(csv_quote(""), "");
    EXPECT_EQ(csv_quote("a,b"), "\"a,b\"");
    EXPECT_EQ(csv_quote("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csv_quote("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(csv_quote(" padded"), "\" padded\"");
    // #3 is quoted because, unquoted at the start of a row, it would turn the row into a comment
    // line.
    EXPECT_EQ(csv_quote("#3"), "\"#3\"");
}

TEST_F(SampleFiles, QuotedCellsReadBackAsTheyWere)
{
    const std::vector<std::string> labels = {
        "KX-12", "a,b", "say \"hi\"", "two\nlines", "cr\r\nlf", " padded\t", "#3", "\"", "Zürich 7",
    };
    // Each label becomes the grain cell, the first cell of an AFT row, where a leading # or space
    // matters most. Reading the file back must give every label byte for byte, including the CR LF
    // inside "cr\r\nlf", the trailing tab after padded and a lone quote.
    std::string text = "grain,system,rmr0\n";
    for (const std::string &label : labels)
        text += csv_quote(label) + ",AFT,0.8\n";
    const Sample s = good(text);
    ASSERT_EQ(s.data.size(), labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(s.data[i].grain, labels[i]);
}

TEST_F(SampleFiles, TrackLengthHeadersAndAnglesBeyondNinety)
{
    // Any first line whose first cell is not a number names the columns; an
    // angle measured from the other end of the c axis is its supplement.
    write("len.txt", "Length (um),Angle to c (deg)\n14.2,135\n13.1,90\n12.4,180\n");
    TrackLengths t;
    std::string message;
    // The first line's first cell, Length (um), is not a number, so the line names the columns
    // whatever its wording. Angles above 90 are folded to 180 minus the angle: 135 gives 45, 180
    // gives 0, and 90 stays 90.
    ASSERT_TRUE(read_track_lengths((dir_ / "len.txt").string(), &t, &message)) << message;
    ASSERT_EQ(t.tracks.size(), 3u);
    EXPECT_TRUE(t.has_angles);
    EXPECT_EQ(t.tracks[0].angle_deg, 45.0);
    EXPECT_EQ(t.tracks[1].angle_deg, 90.0);
    EXPECT_EQ(t.tracks[2].angle_deg, 0.0);
    EXPECT_EQ(t.tracks[0].line, 2);
    EXPECT_EQ(t.tracks[2].line, 4);
}

TEST_F(SampleFiles, SamplesOfAProfile)
{
    // Three samples down a valley wall: offsets below the highest; grains
    // may share a name across samples. A vitrinite and a zircon
    // fission-track datum of the lowest sample.
    write("z.txt", "length_um\n10.5\n9.8\n");
    // Sites are listed in order of first appearance: top, middle, low. F1 appears in two samples,
    // which is allowed, because a grain name must be unique only within its sample, as the bad
    // case of a grain twice in one sample shows. The VR and ZFT rows leave rmr0 empty.
    const Sample s = good("grain,sample,elevation_m,system,model,rmr0,ro_pct,ro_sd_pct,lengths_file,age_Ma,age_sd_Ma\n"
                          "F1,top,2450,AFT,,0.8,,,,,\n"
                          "F1,middle,1800,AFT,,0.8,,,,,\n"
                          "F2,top,2450,AFT,,0.8,,,,,\n"
                          "V1,low,1100.5,VR,basinro,,0.62,0.05,,,\n"
                          "Z1,low,1100.5,ZFT,yamada2007,,,,z.txt,95,6\n");
    EXPECT_EQ(s.position, Position::Elevation);
    ASSERT_EQ(s.sites.size(), 3u);
    EXPECT_EQ(s.sites[0].name, "top");
    EXPECT_EQ(s.sites[0].offset_m, 0);
    EXPECT_EQ(s.sites[1].name, "middle");
    // Elevation offsets are measured down from the highest sample: middle is 2450 - 1800 = 650 m
    // below top, and low is 2450 - 1100.5 = 1349.5 m.
    EXPECT_EQ(s.sites[1].offset_m, 650);
    EXPECT_EQ(s.sites[1].line, 3);
    EXPECT_EQ(s.sites[2].position_m, 1100.5);
    EXPECT_EQ(s.sites[2].offset_m, 1349.5);
    ASSERT_EQ(s.data.size(), 5u);
    // site indexes sites: F1 of top is 0, F1 of middle is 1, and F2 of top is 0 again.
    EXPECT_EQ(s.data[0].site, 0u);
    EXPECT_EQ(s.data[1].site, 1u);
    EXPECT_EQ(s.data[2].site, 0u);
    const Datum &v = s.data[3];
    EXPECT_EQ(v.system, System::VR);
    EXPECT_EQ(v.vr_model, VrModel::BasinRo);
    EXPECT_TRUE(v.has_ro);
    EXPECT_EQ(v.ro_pct, 0.62);
    EXPECT_EQ(v.ro_sd_pct, 0.05);
    EXPECT_FALSE(v.has_age);
    const Datum &z = s.data[4];
    EXPECT_EQ(z.system, System::ZFT);
    // yamada2007 selects the zircon law, and z.txt's header has no angle column, as a ZFT length
    // file must.
    EXPECT_EQ(z.zft_law, ZftLaw::Yamada2007);
    EXPECT_EQ(z.site, 2u);
    ASSERT_EQ(z.lengths.tracks.size(), 2u);
    EXPECT_FALSE(z.lengths.has_angles);
    EXPECT_EQ(z.age_Ma, 95.0);
    EXPECT_TRUE(s.warnings.empty());

    // Depths: offsets below the shallowest, whatever the order of the rows.
    const Sample b = good("grain,sample,depth_m,system,rmr0\nF1,deep,2500,AFT,0.8\nF1,shallow,300,AFT,0.8\n");
    // Depth offsets are measured down from the shallowest sample, whatever the row order: deep is
    // 2500 - 300 = 2200 m below shallow, whose offset is 0.
    EXPECT_EQ(b.position, Position::Depth);
    EXPECT_EQ(b.sites[0].offset_m, 2200);
    EXPECT_EQ(b.sites[1].offset_m, 0);
    // One sample: named after the file, at its position when it has one.
    const Sample one = good("grain,system,rmr0,elevation_m\nF1,AFT,0.8,350\nF2,AFT,0.8,350\n");
    // Without a sample column all rows form one site, named s after s.csv, at the elevation its
    // rows share.
    ASSERT_EQ(one.sites.size(), 1u);
    EXPECT_EQ(one.sites[0].name, "s");
    EXPECT_EQ(one.sites[0].position_m, 350);
    EXPECT_EQ(one.position, Position::Elevation);
    const Sample none = good("grain,system,rmr0,depth_m\nF1,AFT,0.8,\n");
    // A depth_m column whose only cell is empty gives no position at all.
    EXPECT_EQ(none.position, Position::None);
}

TEST_F(SampleFiles, GrainUncertaintiesCountsAndSteps)
{
    write("edm.csv", "Ns,Ni\n40,80\n0,0\n22,25\n");
    write("la.csv", "30,1e-4,12\n0,0.8e-4,5\n");
    write("steps.csv", "T_C,duration_min,He3,He3_sd,He4,He4_sd\n220,30,1.5,0.1,0.2,0.02\n240,30,2.5,0.1,0.9,0.03\n"
                       ",,30,1,40,1\n");
    // A1 takes the He uncertainties and a steps file. F1 takes Dpar with its sd and
    // external-detector counts with zeta, zeta_sd, rho_d and Nd. F2 takes rmr0 with its sd and
    // LA-ICP-MS counts, which leave rho_d and Nd empty.
    const Sample s = good(
        "grain,system,radius_um,radius_sd_um,U_ppm,Th_ppm,eU_rsd,steps_file,rmr0,rmr0_sd,dpar_um,dpar_sd_um,"
        "counts_file,zeta,zeta_sd,rho_d,Nd\n"
        "A1,AHe,60,3,10,20,0.08,steps.csv,,,,,,,,,\n"
        "F1,AFT,,,,,,,,,2.1,0.2,edm.csv,350,10,1.2e6,4000\n"
        "F2,AFT,,,,,,,0.8,0.02,,,la.csv,0.006,0.0002,,\n");
    const Datum &a = s.data[0];
    EXPECT_EQ(a.radius_sd_um, 3.0);
    EXPECT_EQ(a.eU_rsd, 0.08);
    EXPECT_EQ(a.steps_file, "steps.csv");
    ASSERT_EQ(a.steps.size(), 3u);
    EXPECT_FALSE(a.steps[0].fusion);
    EXPECT_EQ(a.steps[0].T_C, 220.0);
    EXPECT_EQ(a.steps[0].duration_min, 30.0);
    EXPECT_EQ(a.steps[1].he4_sd, 0.03);
    EXPECT_EQ(a.steps[1].line, 3);
    EXPECT_TRUE(a.steps[2].fusion);
    EXPECT_EQ(a.steps[2].he3, 30.0);

    const Datum &f = s.data[1];
    EXPECT_EQ(f.dpar_sd_um, 0.2);
    EXPECT_EQ(f.counts.method, FtCounts::Method::ExternalDetector);
    ASSERT_EQ(f.counts.grains.size(), 2u);       // the empty grain is left out
    EXPECT_EQ(f.counts.grains[1].Ns, 22.0);
    EXPECT_EQ(f.counts.grains[1].Ni, 25.0);
    EXPECT_EQ(f.counts.zeta, 350.0);
    EXPECT_EQ(f.counts.zeta_sd, 10.0);
    EXPECT_EQ(f.counts.rho_d_cm2, 1.2e6);
    EXPECT_EQ(f.counts.Nd, 4000.0);
    // An AFT row with counts has no age: the counts are its observation.
    EXPECT_FALSE(f.has_age);

    const Datum &g = s.data[2];
    EXPECT_EQ(g.rmr0_sd, 0.02);
    EXPECT_EQ(g.counts.method, FtCounts::Method::LaIcpMs);
    ASSERT_EQ(g.counts.grains.size(), 2u);      // Ns = 0 with U measured is information
    EXPECT_EQ(g.counts.grains[1].Ns, 0.0);
    EXPECT_EQ(g.counts.grains[1].area_cm2, 0.8e-4);
    EXPECT_EQ(g.counts.grains[1].U_ppm, 5.0);
    // The LA-ICP-MS row gives no dosimeter value, so rho_d_cm2 stays 0.
    EXPECT_EQ(g.counts.rho_d_cm2, 0.0);

    // The single warning names the counts file and the line of the dropped grain, and it is
    // gathered into the sample's own warnings.
    EXPECT_EQ(s.warnings, (std::vector<std::string>{
                              expand("{D}/edm.csv:3:1: Ns: the grain has Ns = Ni = 0: it carries no information and is "
                                     "left out")}));
}

// What is possible but unusual is read, with one warning a line naming the
// file, the line, the column, the value and its likely cause.
TEST_F(SampleFiles, UnusualValuesAreWarnedAbout)
{
    const struct {
        const char *name;
        std::string sample;
        std::vector<std::pair<std::string, std::string>> files;
        // Warnings are listed in order: row by row, and within a file line by line. Thresholds
        // depend on the mineral: a zircon with 4000 ppm U is not warned, since its limit is 5000,
        // while apatite warns above 1000. Th/U is Th divided by U, 60 / 1 = 60, which is above 50.
        // A step of 1800 min is longer than a day of 1440 min.
        std::vector<std::string> warnings;
    } cases[] = {
        {"nothing unusual", kHe + "A1,AHe,60,10,5\n", {}, {}},
        {"older than any rock", "grain,system,rmr0,age_Ma,age_sd_Ma\nF,AFT,0.8,4200,100\n", {},
         {"{S}:2:4: age_Ma: age 4200 Ma is older than any known rock (about 4000 Ma)"}},
        {"small and large grains", kHe + "A1,AHe,20,10,5\nA2,AHe,250,10,5\n", {},
         {"{S}:2:3: radius_um: a radius of 20 um is unusually small (below 30 um): alpha ejection takes most of the He",
          "{S}:3:3: radius_um: a radius of 250 um is unusually large (above 200 um): is it the diameter?"}},
        {"U and Th/U", kHe + "A1,AHe,60,1500,5\nA2,AHe,60,1,60\nZ1,ZHe,60,4000,5\nZ2,ZHe,60,6000,5\n", {},
         {"{S}:2:4: U_ppm: U 1500 ppm is unusually high for apatite (above 1000 ppm): is it in ppb?",
          "{S}:3:5: Th_ppm: Th/U is 60, above 50: are U and Th swapped, or in different units?",
          "{S}:5:4: U_ppm: U 6000 ppm is unusually high for zircon (above 5000 ppm): is it in ppb?"}},
        {"Ea in kcal/mol, and too high", "grain,system,model,radius_um,U_ppm,Th_ppm,D0_cm2_s,Ea_kJ_mol\n"
                                         "A1,AHe,arrhenius,60,10,5,50,33\nA2,AHe,arrhenius,60,10,5,50,350\n", {},
         {"{S}:2:8: Ea_kJ_mol: Ea 33 kJ/mol is unusually low (below 60 kJ/mol): is it in kcal/mol (1 kcal = 4.184 kJ)?",
          "{S}:3:8: Ea_kJ_mol: Ea 350 kJ/mol is unusually high (above 300 kJ/mol)"}},
        {"uncertainties", "grain,system,radius_um,radius_sd_um,U_ppm,Th_ppm,eU_rsd\nA1,AHe,60,40,10,5,5\n", {},
         {"{S}:2:4: radius_sd_um: the 1-sigma 40 um is more than half the radius (60 um)",
          "{S}:2:7: eU_rsd: a relative 1-sigma of 5 is unusually large (above 0.5; 0.1 is 10 %): is it in percent?"}},
        {"Dpar at the ends of its laws", "grain,system,dpar_um\nF1,AFT,0.8\nF2,AFT,4.8\nF3,AFT,1\nF4,AFT,4.58\n", {},
         {"{S}:2:3: dpar_um: Dpar 0.8 um is unusually small (below 1 um): rmr0 is held at 0.84 below 1.6 um",
          "{S}:3:3: dpar_um: Dpar 4.8 um is above 4.58 um, where rmr0 reaches 0: the law is extrapolated"}},
        {"tracks longer than l0 + 3", "grain,system,dpar_um,l0_um,lengths_file\nF1,AFT,2,,l.txt\nF2,AFT,2,15,l.txt\n",
         {{"l.txt", "14\n19.1\n19.2\n"}},
         {"{D}/l.txt:3:1: length_um: a track of 19.2 um is longer than l0 + 3 um (16.196 um + 3): is it a confined "
          "track, in um?",
          "{D}/l.txt:2:1: length_um: a track of 19.1 um is longer than l0 + 3 um (15 um + 3): is it a confined track, in um?",
          "{D}/l.txt:3:1: length_um: a track of 19.2 um is longer than l0 + 3 um (15 um + 3): is it a confined track, in um?"}},
        {"zircon tracks longer than l0 + 3", "grain,system,lengths_file\nZ,ZFT,z.txt\n", {{"z.txt", "14.17\n14.2\n"}},
         {"{D}/z.txt:2:1: length_um: a track of 14.2 um is longer than l0 + 3 um (11.17 um + 3): is it a confined "
          "track, in um?"}},
        {"zeta and rho_d", "grain,system,dpar_um,counts_file,zeta,zeta_sd,rho_d,Nd\nF,AFT,2,c.csv,120,5,1.2,4000\n",
         {{"c.csv", "40,80\n"}},
         {"{S}:2:5: zeta: zeta 120 yr cm2 is outside the usual 200-500 yr cm2 of apatite: is it for another unit?",
          "{S}:2:7: rho_d: rho_d 1.2 tracks/cm2 is unusually low (below 1e4): is it in 1e6 tracks/cm2?"}},
        {"%Ro beyond what a model gives", "grain,system,model,ro_pct,ro_sd_pct\nV1,VR,,0.15,0.02\nV2,VR,easyro,5,0.3\n"
                                          "V3,VR,basinro,5,0.3\nV4,VR,basinro,0.205,0.02\nV5,VR,basinro,6.4,0.3\n", {},
         {"{S}:2:4: ro_pct: %Ro 0.15 is below 0.2019 %, the least Easy%Ro gives (no maturation): the model cannot fit "
          "it; is it a fraction, not a percentage?",
          "{S}:3:4: ro_pct: %Ro 5 is above 4.688 %, the most Easy%Ro gives (every reaction done): the model cannot "
          "fit it",
          "{S}:5:4: ro_pct: %Ro 0.205 is below 0.2104 %, the least Basin%Ro gives (no maturation): the model cannot "
          "fit it; is it a fraction, not a percentage?",
          "{S}:6:4: ro_pct: %Ro 6.4 is above 6.365 %, the most Basin%Ro gives (every reaction done): the model "
          "cannot fit it"}},
        {"LA-ICP-MS U and lab steps", "grain,system,radius_um,U_ppm,Th_ppm,steps_file\nA,AHe,60,10,5,st.csv\n",
         {{"st.csv", "250,30,1,0.1,2,0.1\n250,30,2,0.1,3,0.1\n240,1800,3,0.1,4,0.1\n,,1,0.1,1,0.1\n"}},
         {"{D}/st.csv:2:1: T_C: the lab temperature 250 C is not above the step before (250 C, line 1): steps are "
          "heated in increasing order",
          "{D}/st.csv:3:2: duration_min: a step of 1800 min is longer than a day: are the durations in seconds?",
          "{D}/st.csv:3:1: T_C: the lab temperature 240 C is not above the step before (250 C, line 2): steps are "
          "heated in increasing order"}},
    };
    // Each case starts from an empty folder. Its extra files are written before good() writes
    // s.csv and reads it, and good() also requires the read to succeed, since every value here is
    // unusual but allowed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const auto &[name, content] : c.files)
            write(name, content);
        const Sample s = good(c.sample);
        std::vector<std::string> want;
        for (const std::string &w : c.warnings)
            want.push_back(expand(w));
        // The whole list is compared in order, so a warning that moves, repeats or is missing
        // fails the case. Limits are exclusive: Dpar 1 and 4.58 are not warned, nor is a zircon
        // track of 14.17 um against 11.17 + 3. The first l.txt row uses l0 = 16.196, so 19.1 stays
        // under 19.196 and only 19.2 is warned, while l0 = 15 warns both. An empty VR model is
        // Easy%Ro.
        EXPECT_EQ(s.warnings, want);
    }
}

TEST_F(SampleFiles, BrokenCountsFiles)
{
    // Each expected message starts with {L}, replaced by the path of c.csv. The first line sets
    // the method, two cells for Ns,Ni and three for Ns,area_cm2,U_ppm, and every later line must
    // match it; a header counts as that first line. All-zero grains and a zero sum of Ni are
    // refused outright, while one 0,0 grain among others is only left out.
    const std::pair<std::string, std::string> cases[] = {
        {"", "{L}: no grain in the file"},
        {"Ns,Ni\n", "{L}: no grain in the file"},
        {"40,80,3,4\n", "{L}:1:1: a line holds Ns,Ni (external detector) or Ns,area_cm2,U_ppm (LA-ICP-MS), found 4 cells"},
        {"Ns\n40\n", "{L}:1:1: a line holds Ns,Ni (external detector) or Ns,area_cm2,U_ppm (LA-ICP-MS), found 1 cell"},
        {"40,80\n30,1e-4,12\n",
         "{L}:2:1: Ns: this line has 3 cells, the first grain (line 1) has 2 (Ns,Ni: external detector): one method per file"},
        {"Ns,area_cm2,U_ppm\n30,1e-4,12\n5,6\n",
         "{L}:3:1: Ns: this line has 2 cells, the header (line 1) has 3 (Ns,area_cm2,U_ppm: LA-ICP-MS): one method per file"},
        {"-1,5\n", "{L}:1:1: Ns: a track count must be at least 0, found \"-1\""},
        {"3.5,5\n", "{L}:1:1: Ns: a track count is a whole number, found \"3.5\""},
        {"4,\n", "{L}:1:2: Ni: a value is required, the cell is empty"},
        {"40,nan\n", "{L}:1:2: Ni: NaN is not a value, found \"nan\""},
        {"0,0\n# nothing\n0,0\n", "{L}: Ns, Ni: every grain has Ns = Ni = 0: the counts carry no information"},
        {"12,0\n5,0\n", "{L}: Ni: no grain has an induced track (the sum of Ni is 0): the ratio Ns/Ni, and the age, are "
                        "undefined"},
        {"30,0,12\n", "{L}:1:2: area_cm2: the counted area must be above 0 cm2, found \"0\""},
        {"30,5000,12\n", "{L}:1:2: area_cm2: an area of 5000 cm2 is larger than any grain (0.01 cm2): is it in um2 "
                         "(1 um2 = 1e-8 cm2)?"},
        {"30,1e-4,0\n", "{L}:1:3: U_ppm: a U content must be above 0 ppm, found \"0\""},
        // A fault of the first line comes before its layout names the columns.
        {"30,\"1e-4\n", "{L}:1:2: the quote that opens this cell is never closed"},
        {"40,80\n30,\"1\n", "{L}:2:2: Ni: the quote that opens this cell is never closed"},
    };
    const std::string path = (dir_ / "c.csv").string();
    for (const auto &[content, expected] : cases) {
        SCOPED_TRACE(content);
        write("c.csv", content);
        FtCounts c;
        c.zeta = 7;
        // zeta preset to 7 and a warnings list holding only "before" must both come back
        // unchanged: a failed read neither fills the counts nor appends warnings.
        std::vector<std::string> warnings{"before"};
        std::string message;
        EXPECT_FALSE(read_ft_counts(path, &c, &warnings, &message));
        // replace works on a temporary copy of the expected text, swapping its leading {L} for the
        // path.
        EXPECT_EQ(message, std::string(expected).replace(0, 3, path));
        EXPECT_EQ(c.zeta, 7);       // untouched
        EXPECT_EQ(warnings, std::vector<std::string>{"before"});
    }
}

TEST_F(SampleFiles, BrokenStepHeatingFiles)
{
    // Each step needs six cells, and a file needs at least two steps; a header does not count as
    // one. The fusion step, with T_C empty, must be last, yet its duration cell is still checked
    // when given, as the ,0,... case shows. In the running-totals case the 3He releases 1, 3, 6, 7
    // never decrease and the last, 7, is below 1 + 3 + 6 = 10, so the file is refused.
    const std::pair<std::string, std::string> cases[] = {
        {"", "{L}: a step-heating experiment needs at least two steps, found 0"},
        {"T_C,duration_min,He3,He3_sd,He4,He4_sd\n250,30,1,0.1,2,0.1\n",
         "{L}: a step-heating experiment needs at least two steps, found 1"},
        {"250,30,1,0.1,2\n", "{L}:1:6: He4_sd: a step holds T_C,duration_min,He3,He3_sd,He4,He4_sd, found 5 cells"},
        {"250,30,1,0.1,2,0.1,x\n", "{L}:1:7: a step holds T_C,duration_min,He3,He3_sd,He4,He4_sd, found 7 cells"},
        {"-273.15,30,1,0.1,2,0.1\n", "{L}:1:1: T_C: the temperature must be above -273.15 C, found \"-273.15\""},
        {"250,-5,1,0.1,2,0.1\n", "{L}:1:2: duration_min: the duration must be above 0 min, found \"-5\""},
        {"250,30,-1,0.1,2,0.1\n", "{L}:1:3: He3: an amount must be at least 0, found \"-1\""},
        {"250,30,1,0,2,0.1\n", "{L}:1:4: He3_sd: a 1-sigma must be above 0, found \"0\""},
        {"250,30,1,0.1,inf,0.1\n", "{L}:1:5: He4: infinity is not a value, found \"inf\""},
        {",,5,0.1,9,0.1\n300,30,1,0.1,2,0.1\n",
         "{L}:1:1: T_C: the fusion step (T_C empty) must be the last line, line 2 follows it"},
        {"250,30,1,0.1,2,0.1\n,0,1,0.1,2,0.1\n", "{L}:2:2: duration_min: the duration must be above 0 min, found \"0\""},
        {"250,30,0,0.1,2,0.1\n300,30,0,0.1,3,0.1\n",
         "{L}: He3: the steps release no 3He (the sum is 0): there is no ratio evolution"},
        {"250,30,1,0.1,0,0.1\n300,30,2,0.1,0,0.1\n",
         "{L}: He4: the steps release no 4He (the sum is 0): there is no ratio evolution"},
        // Running totals: 1, 3, 6, 7 never decrease and 7 is less than 1 + 3 + 6.
        {"T_C,duration_min,He3,He3_sd,He4,He4_sd\n250,30,1,0.1,0.5,0.05\n300,30,3,0.1,2,0.05\n350,30,6,0.1,5,0.05\n"
         ",,7,0.1,6.5,0.05\n",
         "{L}: He3, He4: the amounts never decrease from the first line to the last, and the last (7 3He) is less than "
         "the sum of those before it (10): they look like running totals; the file gives each step's own release"},
    };
    const std::string path = (dir_ / "st.csv").string();
    for (const auto &[content, expected] : cases) {
        SCOPED_TRACE(content);
        write("st.csv", content);
        // steps starts with one element and must keep it after each failure, with no warning
        // added, showing a failed read changes neither output.
        std::vector<HeatingStep> steps(1);
        std::vector<std::string> warnings;
        std::string message;
        EXPECT_FALSE(read_heating_steps(path, &steps, &warnings, &message));
        EXPECT_EQ(message, std::string(expected).replace(0, 3, path));
        EXPECT_EQ(steps.size(), 1u);
        EXPECT_TRUE(warnings.empty());
    }
    // The same gas given step by step; and a short schedule whose releases
    // never decrease up to a fusion step that holds most of the gas.
    for (const char *good : {"250,30,1,0.1,0.5,0.05\n300,30,2,0.1,1.5,0.05\n350,30,3,0.1,3,0.05\n,,1,0.1,1.5,0.05\n",
                             "250,30,1,0.1,0.5,0.05\n300,30,2,0.1,1.5,0.05\n350,30,4,0.1,3,0.05\n,,20,0.1,30,0.05\n"}) {
        SCOPED_TRACE(good);
        write("st.csv", good);
        // Neither schedule looks like running totals. In the first, the fusion release of 1 3He is
        // below the 3 before it, so the amounts decrease. In the second they never decrease, but
        // the fusion step's 20 3He is above 1 + 2 + 4 = 7, and its 30 4He above 0.5 + 1.5 + 3 = 5.
        std::vector<HeatingStep> steps;
        std::vector<std::string> warnings;
        std::string message;
        EXPECT_TRUE(read_heating_steps(path, &steps, &warnings, &message)) << message;
        // Both files have no header: their four lines are three timed steps and the fusion step.
        EXPECT_EQ(steps.size(), 4u);
        EXPECT_TRUE(warnings.empty());
    }
}
