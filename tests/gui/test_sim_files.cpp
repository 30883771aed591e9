// The files exchanged with ejectsim, the progress fragments, the medium
// database and the command line: plain functions, no window.
#include "sim_files.h"

#include "gui_test_support.h"

#include <QtTest>

namespace {

// Tests the plain functions that pass data to and from the simulator, with no window: the
// input-file writer, the output reader, the progress-fragment parser, the message collector, the
// medium-name reader and the command-line switch. The helpers build a SimInput with one active
// default grain and capture what write_sim_input writes through a QTextStream on a QString, so
// each case compares whole lines. Each data-driven slot pairs a _data table with a slot of the
// same name; QTest runs the slot once per row and fetches the columns by name.
SimInput default_input()
{
    // Only the medium and the one grain are set; everything else keeps the SimInput and
    // GrainRecord defaults, which defaultGrainGivesTheEightLines shows as a range of 20, a million
    // events and a 100 x 200 x 300 tetragonal prism.
    SimInput in;
    in.medium = QStringLiteral("apatite");
    GrainRecord g;  // a tetragonal prism 100 x 200 x 300, no end faces
    // Every grain built in this file sets active to 1, here and in grain(); no case writes a grain
    // with it unset.
    g.active = 1;
    in.grains.push_back(g);
    return in;
}

QString written(const SimInput& in)
{
    QString text;
    QTextStream out(&text);
    write_sim_input(out, in);
    // QTextStream buffers what it writes, so without this flush the returned string could miss the
    // end of the text.
    out.flush();
    return text;
}

// The lines after "NbGrains=..." : the grain blocks.
QString grain_lines(const SimInput& in)
{
    const QString text = written(in);
    const int at = text.indexOf(QStringLiteral("NbGrains="));
    // Skips past the end of the NbGrains line, so with the default input the result starts at
    // "BaseShape[1]=" and the header never enters the comparison.
    return text.mid(text.indexOf(QLatin1Char('\n'), at) + 1);
}

// Shape and ends are plain ints, so the grain_shape and grain_ends constants can be passed in
// directly.
GrainRecord grain(int shape, int ends, double W, double L, double H)
{
    GrainRecord g;
    g.shape = shape;
    g.ends = ends;
    g.W = W;
    g.L = L;
    g.H = H;
    g.active = 1;
    return g;
}

}  // namespace

// Needed so a GrainRecord can be a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(GrainRecord)

class SimFilesTest : public QObject {
    Q_OBJECT
private slots:
    void defaultGrainGivesTheEightLines()
    {
        // Zonation is off, and the default grain has no end faces, so no NbPyramid or
        // ZonationSurface line appears.
        QCOMPARE(written(default_input()),
                 QStringLiteral("Nimp=100\nmedium=apatite\nAlphaChain=Range\nrange=20.0000\n"
                                "NbEvents=1000000\nNbGrains=1\nBaseShape[1]=Tetragonal prism\n"
                                "Size[1]=100 200 300\n"));
    }

    void grainBlock_data()
    {
        QTest::addColumn<GrainRecord>("g");
        QTest::addColumn<QString>("lines");
        using namespace grain_shape;
        using namespace grain_ends;
        // A sphere writes only W; L and H become "0  0" (two blanks before the second 0), whatever
        // values were given.
        QTest::newRow("sphere") << grain(Sphere, None, 50, 7, 9) << "BaseShape[1]=Sphere\nSize[1]=50 0  0\n";
        QTest::newRow("sphere ignores ends") << grain(Sphere, TwoPyramids, 50, 7, 9)
                                             << "BaseShape[1]=Sphere\nSize[1]=50 0  0\n";
        // The ellipsoid keeps all three sizes, but like the sphere it writes no NbPyramid line
        // even when ends are given.
        QTest::newRow("ellipsoid ignores ends")
            << grain(Ellipsoid, OnePyramid, 60, 70, 80.5) << "BaseShape[1]=Ellipsoid\nSize[1]=60 70 80.5\n";
        // A cylinder writes 0 for L but keeps H, so it gives "40 0  120" even though L was 7.
        QTest::newRow("cylinder") << grain(Cylinder, None, 40, 7, 120) << "BaseShape[1]=Cylinder\nSize[1]=40 0  120\n";
        QTest::newRow("cylinder broken face")
            << grain(Cylinder, OneBrokenFace, 40, 7, 120)
            << "BaseShape[1]=Cylinder\nNbPyramid[1]=1bf\nSize[1]=40 0  120\n";
        // The regular hexagon drops L the way the cylinder does; the general hexagon in the next
        // row keeps its L of 90.
        QTest::newRow("regular hexagon") << grain(RegularHexagonal, OnePyramid, 12.5, 7, 300)
                                         << "BaseShape[1]=Hexagonal prism\nNbPyramid[1]=1py\nSize[1]=12.5 0  300\n";
        QTest::newRow("hexagon 2 pyramids") << grain(Hexagonal, TwoPyramids, 80, 90, 250)
                                            << "BaseShape[1]=Hexagonal prism\nNbPyramid[1]=2py\nSize[1]=80 90 250\n";
        QTest::newRow("2 broken faces") << grain(Tetragonal, TwoBrokenFaces, 1, 2, 3)
                                        << "BaseShape[1]=Tetragonal prism\nNbPyramid[1]=2bf\nSize[1]=1 2 3\n";
        QTest::newRow("pyramid and broken face")
            << grain(Tetragonal, PyramidAndBrokenFace, 1, 2, 3)
            << "BaseShape[1]=Tetragonal prism\nNbPyramid[1]=1py+1bf\nSize[1]=1 2 3\n";
        GrainRecord mono = grain(Monoclinic, None, 100, 200, 300);
        mono.gamma = 100;
        // The angle follows the shape name with six decimals; a monoclinic grain carries only
        // gamma.
        QTest::newRow("monoclinic") << mono << "BaseShape[1]=Monoclinic 100.000000\nSize[1]=100 200 300\n";
        GrainRecord tri = grain(Triclinic, TwoBrokenFaces, 100, 200, 300);
        tri.alpha = 95.5;
        tri.beta = 100;
        tri.gamma = 120.25;
        QTest::newRow("triclinic") << tri
                                   << "BaseShape[1]=Triclinic 95.500000 100.000000 120.250000\n"
                                      "NbPyramid[1]=2bf\nSize[1]=100 200 300\n";
        // %g with 6 significant digits: exponent form from 1e6 on.
        QTest::newRow("general-6 sizes") << grain(Tetragonal, None, 0.5, 99999.9, 1234567)
                                         << "BaseShape[1]=Tetragonal prism\nSize[1]=0.5 99999.9 1.23457e+06\n";
    }

    // Each row replaces the grain list with its single grain, so the block is always numbered [1].
    void grainBlock()
    {
        QFETCH(GrainRecord, g);
        QFETCH(QString, lines);
        SimInput in = default_input();
        in.grains = {g};
        QCOMPARE(grain_lines(in), lines);
    }

    void headerLines_data()
    {
        QTest::addColumn<bool>("defaultDensity");
        QTest::addColumn<int>("source");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("header");
        // Every header ends with the events line; the rows show which source writes a value line.
        const QString events = QStringLiteral("NbEvents=1000000\n");
        // The density line appears only when defaultDensity is false, and it is written with four
        // decimals, so 3.2 gives 3.2000.
        QTest::newRow("own density") << false << int(alpha_source::Range) << 20.0
                                     << "medium=apatite\ndensity=3.2000\nAlphaChain=Range\nrange=20.0000\n" + events;
        QTest::newRow("energy") << true << int(alpha_source::Energy) << 4.7
                                << "medium=apatite\nAlphaChain=Energy\nenergy=4.7000\n" + events;
        QTest::newRow("Th/U") << true << int(alpha_source::ThU) << 1.0
                              << "medium=apatite\nAlphaChain=ThU\nThU=1.0000\n" + events;
        // The three isotope sources write no value line at all; the 232Th row passes 7.0 to show
        // that the value is ignored.
        QTest::newRow("235U") << true << int(alpha_source::U235) << 0.0 << "medium=apatite\nAlphaChain=235U\n" + events;
        QTest::newRow("238U") << true << int(alpha_source::U238) << 0.0 << "medium=apatite\nAlphaChain=238U\n" + events;
        QTest::newRow("232Th") << true << int(alpha_source::Th232) << 7.0
                               << "medium=apatite\nAlphaChain=232Th\n" + events;
    }

    void headerLines()
    {
        QFETCH(bool, defaultDensity);
        QFETCH(int, source);
        QFETCH(double, value);
        QFETCH(QString, header);
        SimInput in = default_input();
        in.defaultDensity = defaultDensity;
        in.density = 3.2;
        in.alphaSource = source;
        in.alphaValue = value;
        const QString text = written(in);
        // startsWith leaves the grain block out of the check, so only the header is tested here.
        QVERIFY(text.startsWith("Nimp=100\n" + header + "NbGrains=1\n"));
    }

    void grainsAreNumberedAndEachCarriesTheZonation()
    {
        SimInput in = default_input();
        in.events = 1234;
        in.grains.push_back(grain(grain_shape::Sphere, grain_ends::None, 50, 0, 0));
        in.zonation = true;
        in.zoneCount = 2;
        // Each zone is written as two numbers with two decimals, each followed by a blank, and
        // only the first zoneCount zones are written; the same line is repeated for every grain.
        in.zones = {{10, 0.5}, {20, 1}, {30, 0.25}};  // the third zone is beyond the count
        QCOMPARE(written(in),
                 QStringLiteral("Nimp=100\nmedium=apatite\nAlphaChain=Range\nrange=20.0000\n"
                                "NbEvents=1234\nNbGrains=2\n"
                                "BaseShape[1]=Tetragonal prism\nSize[1]=100 200 300\n"
                                "ZonationSurface[1]=10.00 0.50 20.00 1.00 \n"
                                "BaseShape[2]=Sphere\nSize[2]=50 0  0\n"
                                "ZonationSurface[2]=10.00 0.50 20.00 1.00 \n"));
        in.grains.resize(1);
        // With zonation still on and a count of 0, each grain gets an empty ZonationSurface line
        // rather than none.
        in.zoneCount = 0;
        QCOMPARE(grain_lines(in), QStringLiteral("BaseShape[1]=Tetragonal prism\nSize[1]=100 200 300\n"
                                                 "ZonationSurface[1]=\n"));
    }

    void outputLines_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVariant>("ft");
        QTest::addColumn<QVariant>("mass");
        QTest::addColumn<QVariant>("heRange");
        // An invalid QVariant in a row means that the result must be absent, not zero.
        const QVariant none;
        QTest::newRow("all keys") << "mass_tot=12.5\nFT_He_tot=0.7123\nR_sph_tot=60\ndensity=3.2\n<He_Range>=18.25\n"
                                  << QVariant(0.7123) << QVariant(12.5) << QVariant(18.25);
        QTest::newRow("key in any case") << "ft_he_tot=0.5\nMASS_TOT=2\n" << QVariant(0.5) << QVariant(2.0) << none;
        // The blank before '=' stays in the key, so "FT_He_tot " matches no known key.
        QTest::newRow("blank before = is part of the key") << "FT_He_tot =0.5\n" << none << none << none;
        QTest::newRow("blanks around the value") << "FT_He_tot=  0.25  \n" << QVariant(0.25) << none << none;
        QTest::newRow("key alone") << "mass_tot=\nFT_He_tot\n" << none << none << none;
        // A non-numeric value still counts as the key being found, and it reads as 0.
        QTest::newRow("not a number reads 0") << "FT_He_tot=abc\n" << QVariant(0.0) << none << none;
        // Splitting on '=' drops empty parts, and a line counts only if exactly two parts are
        // left: "a==b" passes, "a=b=c" does not.
        QTest::newRow("three parts ignored") << "FT_He_tot=0.5=1\n" << none << none << none;
        QTest::newRow("empty parts dropped") << "FT_He_tot==0.5\n" << QVariant(0.5) << none << none;
        QTest::newRow("later value wins") << "FT_He_tot=0.5\nFT_He_tot=0.6\n" << QVariant(0.6) << none << none;
        // The CR before each line feed is dropped before the value is read, so 19 is parsed
        // cleanly.
        QTest::newRow("CRLF line ends") << "FT_He_tot=0.5\r\n<He_Range>=19\r\n" << QVariant(0.5) << none << QVariant(19.0);
        QTest::newRow("other keys skipped") << "events=1000\nFT=0.9\n" << none << none << none;
        QTest::newRow("empty file") << "" << none << none << none;
    }

    void outputLines()
    {
        QFETCH(QString, file);
        QFETCH(QVariant, ft);
        QFETCH(QVariant, mass);
        QFETCH(QVariant, heRange);
        QTextStream in(&file);
        const SimResults r = read_sim_output(in);
        // When a value is expected it must match exactly, since no tolerance is used; when the
        // QVariant is invalid, the optional must be empty.
        const auto same = [](const std::optional<double>& got, const QVariant& want) {
            return want.isValid() ? (got.has_value() && *got == want.toDouble()) : !got.has_value();
        };
        QVERIFY(same(r.ft, ft));
        QVERIFY(same(r.mass, mass));
        QVERIFY(same(r.heRange, heRange));
    }

    void everyKeyGoesToItsOwnResult()
    {
        SimResults r;
        QVERIFY(read_sim_output_line(QStringLiteral("R_sph_tot=61.5"), r));
        QVERIFY(read_sim_output_line(QStringLiteral("density=3.1"), r));
        // The return value says whether the line matched a known key; "rsph" is not one, so r is
        // left as it was.
        QVERIFY(!read_sim_output_line(QStringLiteral("rsph=1"), r));
        QCOMPARE(r.rsph.value_or(-1), 61.5);
        QCOMPARE(r.density.value_or(-1), 3.1);
        // Reading rsph and density touched no other field of r.
        QVERIFY(!r.ft && !r.mass && !r.heRange);
    }

    void progress_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<double>("events");
        QTest::addColumn<int>("percent");  // -1: the bar is left as it is
        // The percentage is the reported count over the requested events, rounded to the nearest
        // whole number: 250 / 1000 gives 25, 1 / 3 gives 33, 2 / 3 gives 67.
        QTest::newRow("a quarter") << QByteArray("computed events= 250 rndm= 0.1234 seed 7\n") << 1000.0 << 25;
        QTest::newRow("a third rounds down") << QByteArray("computed events=1rndm=0.5") << 3.0 << 33;
        QTest::newRow("two thirds rounds up") << QByteArray("computed events= 2 rndm=") << 3.0 << 67;
        // When a chunk holds several fragments, only the last is used, so 500 / 1000 gives 50.
        QTest::newRow("last fragment wins")
            << QByteArray("computed events= 100 rndm= 1\ncomputed events= 500 rndm= 2\n") << 1000.0 << 50;
        QTest::newRow("no fragment") << QByteArray("reading the medium database\n") << 1000.0 << -1;
        // A fragment without "rndm" is still recognised, but its count is discarded and it reports
        // 0 rather than no value.
        QTest::newRow("no rndm: count discarded") << QByteArray("computed events= 250\n") << 1000.0 << 0;
        QTest::newRow("count not a number") << QByteArray("computed events= many rndm=1") << 1000.0 << 0;
        QByteArray withZero("computed events= 250 rndm=1");
        withZero.append('\0').append("computed events= 900 rndm=1");
        // Parsing stops at the zero byte, so the later fragment for 900 is never seen and 25 is
        // reported.
        QTest::newRow("text ends at a zero byte") << withZero << 1000.0 << 25;
        QTest::newRow("all done") << QByteArray("computed events= 999999999 rndm=") << 999999999.0 << 100;
        // A request of zero events, a count above the request or a negative count gives no value,
        // so the progress bar keeps its last percentage.
        QTest::newRow("no events requested") << QByteArray("computed events= 5 rndm=") << 0.0 << -1;
        QTest::newRow("more than requested") << QByteArray("computed events= 2000 rndm=") << 1000.0 << -1;
        QTest::newRow("negative count") << QByteArray("computed events= -10 rndm=") << 1000.0 << -1;
    }

    void progress()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(double, events);
        QFETCH(int, percent);
        const std::optional<int> got = progress_percent(chunk, events);
        // value_or(-1) turns "no value" into the -1 used in the table.
        QCOMPARE(got.value_or(-1), percent);
    }

    // The simulator's messages are its lines other than progress, however
    // its output is cut into chunks.
    void simulatorMessages_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("messages");
        const QByteArray progress("computed events= 250 rndm= 0.1234\n");
        QTest::newRow("progress only") << QList<QByteArray>{progress, progress} << QStringList{};
        QTest::newRow("a warning between progress lines")
            << QList<QByteArray>{progress, "ejectsim: warning: grain 1: zone 2 is empty\n", progress}
            << QStringList{"ejectsim: warning: grain 1: zone 2 is empty"};
        // A line split across chunks is joined again, and its CR is dropped even when the CR and
        // the LF arrive in separate chunks.
        QTest::newRow("a line split over chunks, CR LF ends")
            << QList<QByteArray>{"computed events= 1 rndm= 0.5\r\nejectsim: war", "ning: an energy\r", "\n"}
            << QStringList{"ejectsim: warning: an energy"};
        // Blank lines and lines of spaces are dropped; the last line, which has no break, comes
        // out only through finish().
        QTest::newRow("blank lines and a last line without its break")
            << QList<QByteArray>{"\n  \nfirst\n\n", "second"} << QStringList{"first", "second"};
        const QByteArray nul("a\0b\n", 4);
        // A NUL byte inside a line is read as a blank, so "a\0b" becomes "a b".
        QTest::newRow("NUL bytes read as blanks") << QList<QByteArray>{nul} << QStringList{"a b"};
    }

    void simulatorMessages()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, messages);
        SimulatorMessages m;
        for (const QByteArray& c : chunks) m.add(c);
        // finish() must follow the last add(), or a line still waiting for its break would be
        // lost.
        m.finish();
        QCOMPARE(m.first(), messages);
        QCOMPARE(m.count(), messages.size());
        QCOMPARE(m.last(), messages.isEmpty() ? QString() : messages.last());
    }

    // Whatever the simulator prints, what is kept stays bounded: the first
    // messages, the count, the last one; a line is cut.
    void simulatorMessagesAreBounded()
    {
        SimulatorMessages m;
        const int n = 5 * SimulatorMessages::kKept;
        // Five times kKept short lines, then one line three times kLongest long with no break,
        // which only finish() turns into a message.
        for (int k = 1; k <= n; ++k) m.add("line " + QByteArray::number(k) + "\n");
        m.add(QByteArray(3 * SimulatorMessages::kLongest, 'x'));
        m.finish();
        // count() includes every message, although first() keeps only the first kKept of them.
        QCOMPARE(m.count(), n + 1);
        QCOMPARE(m.first().size(), SimulatorMessages::kKept);
        QCOMPARE(m.first().first(), QStringLiteral("line 1"));
        QCOMPARE(m.first().last(), QStringLiteral("line %1").arg(SimulatorMessages::kKept));
        // last() holds the final message cut down to kLongest characters.
        QCOMPARE(m.last(), QString(SimulatorMessages::kLongest, 'x'));
        // clear() resets the count as well as the kept messages, which lets a new run start empty.
        m.clear();
        QCOMPARE(m.count(), 0);
        QVERIFY(m.first().isEmpty() && m.last().isEmpty());
    }

    void mediumBlocks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names");
        const QString tail = QStringLiteral("#\nend\n");
        // A block starts at '#'; the first word of its next line is the name ("apatite fluor"
        // gives apatite), and the formula and density keys are matched in any case.
        QTest::newRow("two media") << "ejectsim media\n#\napatite fluor\nformula Ca5(PO4)3F\ndensity 3.20\n"
                                      "#\nzircon\nFormula ZrSiO4\nDENSITY 4.65\n" + tail
                                   << QStringList{"apatite", "zircon"};
        // A block without a formula line is dropped, while the block after it is still read.
        QTest::newRow("no formula line") << "#\ntitanite\ndensity 3.5\n#\nzircon\nformula ZrSiO4\ndensity 4.65\n" + tail
                                         << QStringList{"zircon"};
        // A line holding both keys counts only as the formula line, so the block has no density
        // and gives no name.
        QTest::newRow("one line naming both counts as formula")
            << "#\nquartz\nformula SiO2 density 2.65\n" + tail << QStringList{};
        // Leading blanks and tabs before a name or a key are ignored.
        QTest::newRow("indented keys") << "#\n   rutile   x\n   FORMULA TiO2\n\tDensity 4.2\n" + tail
                                       << QStringList{"rutile"};
        QTest::newRow("empty name line") << "#\n\nformula x\ndensity 1\n" + tail << QStringList{};
        // A block counts only when another '#' follows it and a further line follows that '#'; the
        // next row shows that the '#' alone is not enough.
        QTest::newRow("last block not closed") << "#\napatite\nformula x\ndensity 3.2\n" << QStringList{};
        QTest::newRow("closing # but nothing after") << "#\napatite\nformula x\ndensity 3.2\n#\n" << QStringList{};
        // Lines before the first '#' belong to no block, even when they look like one.
        QTest::newRow("header lines before the first #")
            << "apatite\nformula x\ndensity 1\n#\nzircon\nformula y\ndensity 2\n" + tail << QStringList{"zircon"};
        QTest::newRow("no block at all") << "apatite formula density\n" << QStringList{};
        QTest::newRow("empty file") << "" << QStringList{};
    }

    void mediumBlocks()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        QTextStream in(&file);
        QCOMPARE(read_medium_names(in), names);
    }

    void mediumFileFallsBackToApatiteAndZircon()
    {
        QTemporaryDir dir;
        const QStringList fallback{"apatite", "zircon"};
        // A missing file, or one with no complete block, gives the two fallback names.
        QCOMPARE(medium_names_from_file(dir.filePath("missing.dat")), fallback);
        QVERIFY(write_text(dir.filePath("empty.dat"), "nothing here\n"));
        QCOMPARE(medium_names_from_file(dir.filePath("empty.dat")), fallback);
        // CRLF line ends are read like LF ones.
        QVERIFY(write_text(dir.filePath("one.dat"), "#\r\nmonazite\r\nformula CePO4\r\ndensity 5.1\r\n#\r\nend\r\n"));
        QCOMPARE(medium_names_from_file(dir.filePath("one.dat")), QStringList{"monazite"});
    }

    void debugSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("remove");
        QTest::newRow("none") << QStringList{"ejectgui"} << true;
        QTest::newRow("-d") << QStringList{"ejectgui", "-d"} << false;
        QTest::newRow("-d among others") << QStringList{"ejectgui", "-style", "fusion", "-d"} << false;
        // Only an argument that is exactly "-d" turns file removal off; "-dd", "d" and "--d" do
        // not.
        QTest::newRow("only whole -d") << QStringList{"ejectgui", "-dd", "d", "--d"} << true;
        // The first argument is the program name and is never read as a switch, even when it is
        // "-d".
        QTest::newRow("program name is not a switch") << QStringList{"-d"} << true;
    }

    void debugSwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, remove);
        QCOMPARE(remove_temporary_files(arguments), remove);
    }
};

QTEST_GUILESS_MAIN(SimFilesTest)
#include "test_sim_files.moc"
