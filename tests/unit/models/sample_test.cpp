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
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "sampleXXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string &name, const std::string &content)
    {
        const fs::path p = dir_ / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    // {S} stands for the sample file, {D} for the scratch folder.
    std::string expand(std::string text) const
    {
        for (const auto &[key, value] : {std::pair<std::string, std::string>{"{S}", sample_path()},
                                         {"{D}", dir_.string()}}) {
            for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
                text.replace(at, key.size(), value);
        }
        return text;
    }
    std::string sample_path() const { return (dir_ / "s.csv").string(); }

    // Reads a sample that must be valid.
    Sample good(const std::string &content)
    {
        write("s.csv", content);
        Sample s;
        std::string message;
        EXPECT_TRUE(read_sample(sample_path(), &s, &message)) << message;
        return s;
    }

    fs::path dir_;
};

struct BadCase {
    const char *name;
    std::string sample;
    std::vector<std::pair<std::string, std::string>> files;   // other files of the folder
    std::string message;
};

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
     "{S}:1:3: unknown column \"raduis_um\"; the columns are grain, system, model, geometry, "
     "radius_um, U_ppm, Th_ppm, Sm_ppm, D0_cm2_s, Ea_kJ_mol, stopping, rmr0, dpar_um, l0_um, "
     "age_Ma, age_sd_Ma, lengths_file"},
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
     "{S}:2:2: system: every row takes AHe, ZHe or AFT, found \"apatite\""},
    {"a line break in a value stays escaped", "grain,system,rmr0\nA,\"A\nHe\",0.8\n", {},
     "{S}:2:2: system: every row takes AHe, ZHe or AFT, found \"A\\nHe\""},
    {"UTF-8 shown, other bytes escaped", "grain,system,rmr0\nA,Zürich\x89,0.8\n", {},
     "{S}:2:2: system: every row takes AHe, ZHe or AFT, found \"Zürich\\x89\""},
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
     "{S}:2:3: radius_um: the radius must be at most 10000 um, found \"10000.5\""},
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
};

}  // namespace

TEST_F(SampleFiles, EachBrokenRuleGivesItsMessageAndNoSample)
{
    for (const BadCase &c : kBadSamples) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        write("s.csv", c.sample);
        for (const auto &[name, content] : c.files)
            write(name, content);
        Sample s;
        s.path = "untouched";
        std::string message;
        EXPECT_FALSE(read_sample(sample_path(), &s, &message));
        EXPECT_EQ(message, expand(c.message));
        EXPECT_EQ(s.path, "untouched");
        EXPECT_TRUE(s.data.empty());
    }
}

TEST_F(SampleFiles, FileThatCannotBeReadIsNamedAsGiven)
{
    Sample s;
    std::string message;
    EXPECT_FALSE(read_sample((dir_ / "none.csv").string(), &s, &message));
    EXPECT_EQ(message, expand("{D}/none.csv: cannot open: No such file or directory"));
    EXPECT_FALSE(read_sample(dir_.string(), &s, &message));
    EXPECT_EQ(message, expand("{D}: a folder, not a file"));

    // A file above 64 MiB is refused (a sparse file: nothing is written).
    const std::string big = write("big.csv", "");
    fs::resize_file(big, (std::uintmax_t(64) << 20) + 1);
    EXPECT_FALSE(read_sample(big, &s, &message));
    EXPECT_EQ(message, big + ": the file is larger than 64 MiB");
}

TEST_F(SampleFiles, LongValueIsCutInTheMessage)
{
    // A 1 MB line: the message quotes the first 60 bytes of the value.
    write("s.csv", "grain,system,rmr0\nF,AFT," + std::string(1 << 20, '7') + "x\n");
    Sample s;
    std::string message;
    EXPECT_FALSE(read_sample(sample_path(), &s, &message));
    EXPECT_EQ(message, expand("{S}:2:3: rmr0: expected a number, found \"" + std::string(60, '7') + "...\""));
}

TEST_F(SampleFiles, EveryColumnInAnyOrderAndCase)
{
    write("lengths.txt", "14.2\n13.1\n");
    const std::string header =
        "LENGTHS_FILE,Age_sd_Ma,AGE_MA,l0_UM,DPAR_UM,RMR0,Stopping,EA_KJ_MOL,d0_cm2_s,sm_ppm,"
        "th_ppm,u_ppm,Radius_um,GEOMETRY,MODEL,System,Grain";
    const Sample s = good(header + "\n"
                          ",1.5,25.3,,,,farley1996,138,0.6071,40.5,20.25,10.125,62.5,slab,ARRHENIUS,ahe,A1\n"
                          ",3,80,,,,,,,,150,300,45,,,ZHe,Z1\n"
                          "lengths.txt,2.5,40,16.3,1.75,0.83,,,,,,,,,Ketcham1999,aft,F1\n");
    ASSERT_EQ(s.data.size(), 3u);
    EXPECT_EQ(s.path, sample_path());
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
    ASSERT_EQ(a.cells.size(), 17u);
    EXPECT_EQ(a.cells[0], "");
    EXPECT_EQ(a.cells[14], "ARRHENIUS");
    EXPECT_EQ(a.cells[16], "A1");

    const Datum &z = s.data[1];
    EXPECT_EQ(z.system, System::ZHe);
    EXPECT_EQ(z.he_law, HeLaw::Zrdaam);
    EXPECT_EQ(z.radius_um, 45.0);
    EXPECT_EQ(z.U_ppm, 300.0);
    EXPECT_EQ(z.Th_ppm, 150.0);
    EXPECT_EQ(z.Sm_ppm, 0.0);
    EXPECT_EQ(z.age_Ma, 80.0);

    const Datum &f = s.data[2];
    EXPECT_EQ(f.system, System::AFT);
    EXPECT_EQ(f.ft_law, FtLaw::Ketcham1999);
    EXPECT_TRUE(f.has_rmr0 && f.has_dpar && f.has_l0);
    EXPECT_EQ(f.rmr0, 0.83);
    EXPECT_EQ(f.dpar_um, 1.75);
    EXPECT_EQ(f.l0_um, 16.3);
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
    EXPECT_EQ(s.data[0].grain, "KX-12, \"east\" face\nsecond line");
    EXPECT_EQ(s.data[0].line, 4);
    EXPECT_EQ(s.data[0].rmr0, 0.8);
    EXPECT_EQ(s.data[1].grain, "B2");
    EXPECT_EQ(s.data[1].line, 8);
    EXPECT_EQ(s.data[1].rmr0, 0.75);
    EXPECT_EQ(s.data[1].cells, (std::vector<std::string>{"B2", "AFT", "0.75"}));
    EXPECT_EQ(s.data[2].grain, "#3");
    EXPECT_EQ(s.data[2].line, 9);
    EXPECT_EQ(s.data[2].rmr0, 0.0);
}

TEST_F(SampleFiles, EmptyCellsTakeTheDefaults)
{
    const Sample s = good("grain,system,model,geometry,stopping,radius_um,U_ppm,Th_ppm,Sm_ppm,rmr0,dpar_um,"
                          "l0_um,age_Ma,age_sd_Ma,lengths_file\n"
                          "A,AHe,,,,50,10,5,,,,,,,\n"
                          "Z,ZHe,,,,10000,0,0,1,,,,0,0.1,\n"
                          "F,AFT,,,,,,,,,2.1,25,,,\n");
    ASSERT_EQ(s.data.size(), 3u);
    const Datum &a = s.data[0];
    EXPECT_EQ(a.he_law, HeLaw::Rdaam);
    EXPECT_EQ(a.geometry, Geometry::Sphere);
    EXPECT_EQ(a.stopping, Stopping::Ketcham2011);
    EXPECT_EQ(a.Sm_ppm, 0.0);
    EXPECT_FALSE(a.has_age);
    // The bounds themselves are values: a radius of 10000 um, Sm as the only
    // parent, an age of 0.
    const Datum &z = s.data[1];
    EXPECT_EQ(z.he_law, HeLaw::Zrdaam);
    EXPECT_EQ(z.radius_um, 10000.0);
    EXPECT_EQ(z.Sm_ppm, 1.0);
    EXPECT_TRUE(z.has_age);
    EXPECT_EQ(z.age_Ma, 0.0);
    const Datum &f = s.data[2];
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
    const std::string elsewhere = write("other/f2.txt", "25\n0.5\n");
    const Sample s = good("grain,system,rmr0,lengths_file\nF1,AFT,0.8,tracks/f1.txt\nF2,AFT,0.8,\"" +
                          elsewhere + "\"\n");
    ASSERT_EQ(s.data.size(), 2u);
    const TrackLengths &t1 = s.data[0].lengths;
    EXPECT_TRUE(t1.has_angles);
    ASSERT_EQ(t1.tracks.size(), 2u);
    EXPECT_EQ(t1.tracks[0].length_um, 14.2);
    EXPECT_EQ(t1.tracks[0].angle_deg, 35.5);
    EXPECT_EQ(t1.tracks[1].length_um, 12.9);
    EXPECT_EQ(t1.tracks[1].angle_deg, 90.0);
    const TrackLengths &t2 = s.data[1].lengths;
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
    write("tab\there/bad.txt", "14.2,x\n");
    const std::string sample = write("tab\there/s.csv", "grain,system,rmr0,lengths_file\nF,AFT,0.8,len.txt\n");
    Sample s;
    std::string message;
    ASSERT_TRUE(read_sample(sample, &s, &message)) << message;
    ASSERT_EQ(s.data[0].lengths.tracks.size(), 1u);
    EXPECT_EQ(s.data[0].lengths.tracks[0].length_um, 14.2);

    write("tab\there/s.csv", "grain,system,rmr0,lengths_file\nF,AFT,0.8,bad.txt\n");
    EXPECT_FALSE(read_sample(sample, &s, &message));
    EXPECT_EQ(message, expand("{D}/tab\\there/bad.txt:1:2: c_axis_angle_deg: expected a number, found \"x\""));
    write("tab\there/s.csv", "grain,system,rmr0,lengths_file\nF,AFT,0.8,none.txt\nG,AFT,1\n");
    EXPECT_FALSE(read_sample(sample, &s, &message));
    EXPECT_EQ(message, expand("{D}/tab\\there/s.csv:2:4: lengths_file: length file \"{D}/tab\\there/none.txt\": "
                              "cannot open: No such file or directory"));
}

TEST_F(SampleFiles, BrokenTrackLengthFiles)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "{L}: no track in the file"},
        {"length_um,c_axis_angle_deg\n", "{L}: no track in the file"},
        {"length_um,angle\n14,20\n", "{L}:1:2: unknown column \"angle\"; the columns are length_um and c_axis_angle_deg"},
        {"14,30,x\n", "{L}:1:3: extra cell \"x\": a track has a length and at most an angle"},
        {"14,\n", "{L}:1:2: c_axis_angle_deg: a value is required, the cell is empty"},
        {"0\n", "{L}:1:1: length_um: a track length must be above 0 um, found \"0\""},
        {"25.01\n", "{L}:1:1: length_um: a track length must be at most 25 um, found \"25.01\""},
        {"14,-1\n", "{L}:1:2: c_axis_angle_deg: the angle to the c axis must be at least 0 degrees, found \"-1\""},
        {"# KX-12\n14,91\n", "{L}:2:2: c_axis_angle_deg: the angle to the c axis must be at most 90 degrees, found \"91\""},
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
        t.has_angles = true;
        std::string message;
        EXPECT_FALSE(read_track_lengths(path, &t, &message));
        std::string want = expected;
        want.replace(0, 3, path);
        EXPECT_EQ(message, want);
        EXPECT_TRUE(t.has_angles);      // untouched
    }
    TrackLengths t;
    std::string message;
    EXPECT_FALSE(read_track_lengths("/dev/null", &t, &message));
    EXPECT_EQ(message, "/dev/null: not a regular file");
}

TEST(CsvQuote, QuotesWhatWouldNotReadBackAndNothingElse)
{
    EXPECT_EQ(csv_quote("KX-12"), "KX-12");
    EXPECT_EQ(csv_quote(""), "");
    EXPECT_EQ(csv_quote("a,b"), "\"a,b\"");
    EXPECT_EQ(csv_quote("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csv_quote("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(csv_quote(" padded"), "\" padded\"");
    EXPECT_EQ(csv_quote("#3"), "\"#3\"");
}

TEST_F(SampleFiles, QuotedCellsReadBackAsTheyWere)
{
    const std::vector<std::string> labels = {
        "KX-12", "a,b", "say \"hi\"", "two\nlines", "cr\r\nlf", " padded\t", "#3", "\"", "Zürich 7",
    };
    std::string text = "grain,system,rmr0\n";
    for (const std::string &label : labels)
        text += csv_quote(label) + ",AFT,0.8\n";
    const Sample s = good(text);
    ASSERT_EQ(s.data.size(), labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(s.data[i].grain, labels[i]);
}
