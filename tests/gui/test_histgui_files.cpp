// histgui's files: the constraints file, the project file, the sample sheet
// and its check by the sample reader, histinv's progress lines and command
// lines, and the state of a run folder.
#include "constraints_file.h"
#include "histinv_run.h"
#include "project_file.h"
#include "sample_model.h"
#include "sample_sheet.h"

#include "histgui_test_support.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

// Needed for the QVector<int> data column of messagesPointAtTheirCell_data.
Q_DECLARE_METATYPE(QVector<int>)

class FilesTest : public QObject {
    Q_OBJECT
private slots:
    // Every statement, written as the editor writes them: read and written
    // again, the text is the same byte for byte.
    void constraintsReadBackAsWritten()
    {
        // Written in the editor's form: statements in the keyword order of the unknown-keyword
        // message, each short keyword padded to eight characters plus a space ("box" and six
        // spaces), longer ones such as model_error followed by one space.
        const QByteArray text =
            "# Two samples down a valley wall\n"
            "#\n"
            "start    -140 -100.5 100 180\n"
            "present  15 5\n"
            "box      -60 -40 60 100\n"
            "box      -30 -20 20.25 40 sample KB08\n"
            "nodes    2 12\n"
            "trange   0 200\n"
            "model_error 0.05\n"
            "gradient 10 45\n"
            "present_gradient 25 2.5\n"
            "maxrate  12.5\n";
        TtConstraints c;
        QString message;
        QVERIFY2(parse_constraints(text, "two.con", &c, &message), qPrintable(message));
        // A box is four numbers and a sample name; the start box has none.
        QCOMPARE(c.start, (TtBox{-140, -100.5, 100, 180, {}}));
        QCOMPARE(c.boxes.size(), 2);
        QCOMPARE(c.boxes[1], (TtBox{-30, -20, 20.25, 40, "KB08"}));
        // kMax is the second number of "nodes 2 12".
        QCOMPARE(c.kMax, 12);
        // maxrate is optional; it holds a value here because its line is present.
        QCOMPARE(*c.maxrate, 12.5);
        QCOMPARE(constraints_text(c), text);
    }

    // A file written by hand: comments after statements, tabs, blank lines
    // and any order; the editor writes it in its own order, the comments at
    // its top kept, and what it leaves out (a model error of 0) is what the
    // inversion takes without it.
    void constraintsWrittenInTheirOrder()
    {
        // Holds a blank line, an inline comment, a tab, doubled spaces, a CR LF line end and
        // statements out of order.
        const QByteArray text = "# prior\n\nnodes 0 4   # few nodes\n  box\t-60  -40 60 100\n"
                                "start -140 -100 100 180\r\nmodel_error 0\npresent 15 5\n";
        TtConstraints c;
        QString message;
        QVERIFY2(parse_constraints(text, "hand.con", &c, &message), qPrintable(message));
        // Only the top comment survives; statements come back in the editor's order, and
        // model_error 0 is left out as the value the inversion takes when the line is absent.
        QCOMPARE(constraints_text(c), QByteArray("# prior\n"
                                                 "start    -140 -100 100 180\n"
                                                 "present  15 5\n"
                                                 "box      -60 -40 60 100\n"
                                                 "nodes    0 4\n"));
        // Statements not given stay empty, so nothing is written for them.
        QVERIFY(!c.trange.has_value());
        QVERIFY(!c.gradient.has_value());
    }

    void constraintsFaultsNameTheLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QByteArray start = "start -140 -100 100 180\n";
        QTest::newRow("unknown keyword") << start + "boxes -60 -40 60 100\n"
            << "f.con:2: unknown keyword \"boxes\" (start, present, box, nodes, trange, model_error, gradient, "
               "present_gradient, maxrate)";
        QTest::newRow("three numbers") << start + "box -60 -40 60\n" << "f.con:2: box: expected 4 numbers, found 3";
        QTest::newRow("not a number") << start + "present nan 5\n" << "f.con:2: present: \"nan\" is not a finite number";
        QTest::newRow("start today") << QByteArray("start -140 0 100 180\n")
                                     << "f.con:1: start: the oldest node must lie in the past (t_max < 0)";
        QTest::newRow("box reversed") << start + "box -40 -60 60 100\n" << "f.con:2: box: t_min must be below t_max";
        QTest::newRow("box in the future") << start + "box -40 10 60 100\n"
                                           << "f.con:2: box: times are in the past: they cannot be after 0 Ma";
        // A trailing "sample" with no name is counted as a fifth number.
        QTest::newRow("sample without a name") << start + "box -60 -40 60 100 sample\n"
                                               << "f.con:2: box: expected 4 numbers, found 5";
        QTest::newRow("nodes not whole") << start + "nodes 0 2.5\n"
                                         << "f.con:2: nodes: k_min and k_max must be whole numbers from 0 to 100";
        QTest::newRow("nodes reversed") << start + "nodes 5 3\n" << "f.con:2: nodes: k_min must not exceed k_max";
        QTest::newRow("present SD 0") << start + "present 10 0\n" << "f.con:2: present: the standard deviation must be above 0";
        QTest::newRow("model error 1") << start + "model_error 1\n" << "f.con:2: model_error: a fraction of the age, from 0 to below 1";
        QTest::newRow("gradient reversed") << start + "gradient 40 10\n" << "f.con:2: gradient: the low end must be below the high end";
        QTest::newRow("rate 0") << start + "maxrate 0\n" << "f.con:2: maxrate: the rate must be above 0 C/Myr";
        QTest::newRow("given twice") << start + "present 10 5\n\npresent 12 5\n"
                                     << "f.con:4: present: given twice (first on line 2)";
        // A fault of the whole file carries the file name but no line.
        QTest::newRow("no start") << QByteArray("# nothing\npresent 10 5\n")
                                  << "f.con: no start box (a line \"start t_min t_max T_min T_max\")";
        // Qt would end the line at the NUL and read "present 10 5".
        QTest::newRow("NUL byte") << start + QByteArray("present 10 5\0 99\n", 17)
                                  << "f.con:2: a NUL byte: this is not a text file";
        // The byte 0xE9 alone is not a valid UTF-8 sequence.
        QTest::newRow("Latin-1 comment") << start + "box -60 -40 60 100 # caf\xe9\n"
                                         << "f.con:2: bytes that are not UTF-8 text (save the file as UTF-8)";
    }

    void constraintsFaultsNameTheLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        TtConstraints c, before;
        // c gets a non-default value first, so the comparison below shows that a failed parse
        // leaves the target as it was rather than reset.
        c.kMax = 3;
        before = c;
        QString said;
        QVERIFY(!parse_constraints(text, "f.con", &c, &said));
        QCOMPARE(said, message);
        QCOMPARE(c, before);   // untouched
    }

    // number_text writes the shortest text that reads back to the same double, which the test
    // checks both ways.
    void numbersAreWrittenShortAndExact_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << -140.0 << "-140";
        QTest::newRow("hundred") << 100.0 << "100";
        QTest::newRow("a tenth") << 0.1 << "0.1";
        // Negative zero is written without its sign.
        QTest::newRow("negative zero") << -0.0 << "0";
        // One third needs sixteen significant digits to read back exactly.
        QTest::newRow("a third") << 1.0 / 3 << "0.3333333333333333";
        // Small values take an exponent.
        QTest::newRow("small") << 1e-7 << "1e-07";
    }

    void numbersAreWrittenShortAndExact()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(number_text(value), text);
        // Reading the text back must give the value again.
        QCOMPARE(text.toDouble(), value);
    }

    void projectReadsBackWithRelativePaths()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("study/kb07.hproj");
        QVERIFY(QDir().mkpath(dir.filePath("study")));
        Project p;
        p.sample = dir.filePath("data/rock.csv");
        p.constraints = dir.filePath("study/free.con");
        p.output = dir.filePath("study/runs/kb07");
        // In field order these are iterations, burn-in, chains, threads and seed, as the written
        // file shows.
        p.run = RunSettings{2000, 1000, 2, 3, 42};
        QString message;
        QVERIFY2(write_project(p, path, &message), qPrintable(message));
        // Paths are stored relative to the project file's folder: data/rock.csv seen from study/
        // becomes ../data/rock.csv.
        QCOMPARE(read_bytes(path), QByteArray("# histgui project\n"
                                              "sample = ../data/rock.csv\n"
                                              "constraints = free.con\n"
                                              "output = runs/kb07\n"
                                              "iterations = 2000\n"
                                              "burnin = 1000\n"
                                              "chains = 2\n"
                                              "threads = 3\n"
                                              "seed = 42\n"));
        Project back;
        QVERIFY2(read_project(path, &back, &message), qPrintable(message));
        // Reading resolves the relative paths against the project's folder, giving back the
        // original absolute paths.
        QCOMPARE(back, p);
    }

    // Names a plain "key = value" line would change (the value is trimmed)
    // are quoted; the rest are written as they are.
    void projectKeepsAnyFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("line");
        // Traced from the rows: a name is quoted when it starts or ends with white space or starts
        // with a quote; one that only ends with a quote stays bare, and a lone quote, both first
        // and last, becomes three quotes.
        QTest::newRow("spaces inside") << "my rock.csv" << QByteArray("sample = my rock.csv");
        QTest::newRow("leading space") << " rock.csv" << QByteArray("sample = \" rock.csv\"");
        QTest::newRow("trailing space") << "# " << QByteArray("sample = \"# \"");
        QTest::newRow("trailing tab") << "rock.csv\t" << QByteArray("sample = \"rock.csv\t\"");
        QTest::newRow("opening quote") << "\"rock.csv" << QByteArray("sample = \"\"rock.csv\"");
        QTest::newRow("closing quote") << "rock.csv\"" << QByteArray("sample = rock.csv\"");
        QTest::newRow("only a quote") << "\"" << QByteArray("sample = \"\"\"");
        // Qt's own resource names start with ':'; a file may too.
        QTest::newRow("leading colon") << ": rock = 1.csv" << QByteArray("sample = : rock = 1.csv");
        // UTF-8 names are written as their bytes, unquoted.
        QTest::newRow("UTF-8") << QString::fromUtf8("\xc3\xa9" "chantillon.csv")
                               << QByteArray("sample = \xc3\xa9" "chantillon.csv");
    }

    void projectKeepsAnyFileName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        const QString path = dir.filePath("p.hproj");
        Project p;
        p.sample = dir.path() + "/" + name;   // filePath() would take ":..." for a resource
        QString message;
        QVERIFY2(write_project(p, path, &message), qPrintable(message));
        // The expected line must appear whole among the file's lines.
        QVERIFY(read_bytes(path).split('\n').contains(line));
        Project back;
        QVERIFY2(read_project(path, &back, &message), qPrintable(message));
        // Reading back must give the name unchanged, quotes and spaces included.
        QCOMPARE(back.sample, p.sample);
    }

    // One line a key: a name with a line break is refused and the project
    // already on disk is left as it was.
    void projectWithALineBreakInANameIsNotWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.hproj");
        // A project already on disk, to show that the refused write leaves its bytes untouched.
        QVERIFY(write_bytes(path, "seed = 7\n"));
        Project p;
        p.output = dir.filePath("runs\nkb07");
        QString message;
        QVERIFY(!write_project(p, path, &message));
        // The message names the project file and the output path holding the break.
        QCOMPARE(message, path + ": cannot keep the output \"" + p.output + "\": its name holds a line break");
        QCOMPARE(read_bytes(path), QByteArray("seed = 7\n"));
    }

    void projectFaultsNameTheLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");   // after "<file>:"
        QTest::newRow("unknown key") << QByteArray("# p\nsamples = a.csv\n")
            << "2: unknown key \"samples\" (sample, constraints, output, iterations, burnin, chains, threads, seed)";
        QTest::newRow("twice") << QByteArray("seed = 1\nseed = 2\n") << "2: seed is given twice";
        // Counts are whole numbers in a range: chains from 1 to 1000, iterations up to 2147483647,
        // the largest int.
        QTest::newRow("no chain") << QByteArray("chains = 0\n") << "1: chains: \"0\" is not a whole number from 1 to 1000";
        QTest::newRow("words") << QByteArray("iterations = many\n")
                               << "1: iterations: \"many\" is not a whole number from 1 to 2147483647";
        QTest::newRow("no equals sign") << QByteArray("sample rock.csv\n") << "1: expected \"key = value\"";
        QTest::newRow("NUL byte") << QByteArray("seed = 1\nsample = a.csv\0b\n", 24)
                                  << "2: a NUL byte: this is not a text file";
        QTest::newRow("Latin-1 name") << QByteArray("sample = caf\xe9.csv\n")
                                      << "1: bytes that are not UTF-8 text (save the file as UTF-8)";
        // 0xC3 opens a two-byte UTF-8 sequence that the line end cuts off.
        QTest::newRow("cut UTF-8") << QByteArray("sample = caf\xc3\n")
                                   << "1: bytes that are not UTF-8 text (save the file as UTF-8)";
    }

    void projectFaultsNameTheLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("p.hproj");
        QVERIFY(write_bytes(path, text));
        Project p;
        QString said;
        QVERIFY(!read_project(path, &p, &said));
        // Messages are the file path, a colon, then the line and text.
        QCOMPARE(said, path + ":" + message);
    }

    // The sheet keeps what a hand-written file holds: comments where they
    // stand, cells as written ("21.0" stays "21.0"), quoted cells with
    // commas and line breaks.
    void sampleSheetWritesBackTheFile()
    {
        const QByteArray text = "# KB-07\n# two lines of notes\n"
                                "grain,system,radius_um,age_Ma\n"
                                "a1,AHe,42,21.0\n"
                                "# the next grain is broken\n"
                                "\"a2, broken\",AHe,58,\"line one\nline two\"\n"
                                "a3,AHe,75,\n"
                                "# end\n";
        SampleSheet sheet;
        QString message;
        QVERIFY2(parse_sample_csv(text, "k.csv", &sheet, &message), qPrintable(message));
        // Comments before the header line are kept apart from row comments.
        QCOMPARE(sheet.headerComments, (QStringList{"# KB-07", "# two lines of notes"}));
        QCOMPARE(sheet.rows.size(), 3);
        QCOMPARE(sheet.rows[1], (QStringList{"a2, broken", "AHe", "58", "line one\nline two"}));
        // comments[i] holds the lines before row i; comments[3], one past the last row, holds the
        // trailing comment.
        QCOMPARE(sheet.comments[1], QStringList{"# the next grain is broken"});
        QCOMPARE(sheet.comments[3], QStringList{"# end"});
        QVector<int> lines;
        // Writing gives back the same bytes and the line each row starts on: 4 for a1, 6 for a2
        // after its comment on 5, and 8 for a3 since a2 spans two lines.
        QCOMPARE(sample_csv_text(sheet, &lines), text);
        QCOMPARE(lines, (QVector<int>{4, 6, 8}));

        // A removed row leaves its comment before the row that follows.
        sheet.removeRow(1);
        QCOMPARE(sheet.comments[1], QStringList{"# the next grain is broken"});
        QCOMPARE(sheet.rows[1].first(), QStringLiteral("a3"));
    }

    // A cell or comment that is not UTF-8 would be saved changed (U+FFFD in
    // place of its bytes): the sheet refuses the file, naming the line.
    void sampleSheetRefusesWhatIsNotText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QByteArray header = "grain,system,radius_um,age_Ma\n";
        QTest::newRow("Latin-1 cell") << header + "caf\xe9,AHe,42,21\n"
                                      << "k.csv:2: bytes that are not UTF-8 text (save the file as UTF-8)";
        QTest::newRow("Latin-1 comment") << "# r\xe9sum\xe9\n" + header + "a1,AHe,42,21\n"
                                         << "k.csv:1: bytes that are not UTF-8 text (save the file as UTF-8)";
        QTest::newRow("NUL in a comment") << header + QByteArray("# a\0b\n", 6) + "a1,AHe,42,21\n"
                                          << "k.csv:2: a NUL byte: this is not a text file";
    }

    void sampleSheetRefusesWhatIsNotText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        SampleSheet sheet;
        QString said;
        QVERIFY(!parse_sample_csv(text, "k.csv", &sheet, &said));
        QCOMPARE(said, message);
    }

    void messagesPointAtTheirCell_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVector<int>>("rowLines");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        const QVector<int> plain{4, 5, 6};
        QTest::newRow("cell") << "/t/s.csv:5:3: radius_um: the radius must be above 0 um" << plain << 1 << 2;
        // A line with no column gives the row and column -1.
        QTest::newRow("row") << "/t/s.csv:6: age_Ma, age_sd_Ma: give both or neither" << plain << 2 << -1;
        // The header line gives row -1 with the zero-based column.
        QTest::newRow("header") << "/t/s.csv:3:7: unknown column \"ages\"" << plain << -1 << 6;
        // A message with no line points at no cell.
        QTest::newRow("file") << "/t/s.csv: no data row" << plain << -1 << -1;
        QTest::newRow("inside a quoted cell") << "/t/s.csv:7:2: system: unknown" << QVector<int>{4, 6, 9} << 1 << 1;
        // A message about another file is not placed on a cell of this sheet.
        QTest::newRow("another file") << "/t/lengths.csv:3:1: length_um: not a number" << plain << -1 << -1;
    }

    void messagesPointAtTheirCell()
    {
        QFETCH(QString, message);
        QFETCH(QVector<int>, rowLines);
        QFETCH(int, row);
        QFETCH(int, column);
        // 3 is the header line of the sheet.
        const SampleMessage m = locate_message(message, "/t/s.csv", 3, rowLines);
        QCOMPARE(m.row, row);
        QCOMPARE(m.column, column);
        // The text is passed through unchanged.
        QCOMPARE(m.text, message);
    }

    // The check reads the sheet with the sample reader: the example reads;
    // a radius of 0 is refused at its cell; a fault inside the track-length
    // file is put on the cell that names the file.
    void checkTiesTheReadersMessageToTheCell()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("data");
        // THERMO_SOURCE_DIR is given at build time; the example sample is read from the source
        // tree.
        const QString example = QStringLiteral(THERMO_SOURCE_DIR "/examples/sample/");
        // Only the lengths file is copied, because check_sample looks for it in the folder passed
        // to it.
        QVERIFY(write_bytes(folder + "/rock_lengths.csv", read_bytes(example + "rock_lengths.csv")));
        SampleSheet sheet;
        QString message;
        QVERIFY(parse_sample_csv(read_bytes(example + "rock_apatite.csv"), "rock_apatite.csv", &sheet, &message));

        // The folder argument is where files named in the sheet are looked up.
        SampleCheck check = check_sample(sheet, folder, "rock_apatite.csv");
        QVERIFY(check.ok);
        QVERIFY(check.messages.isEmpty());

        // Row 3 (KB07-a3) is on line 6: two comment lines, the header, two rows.
        SampleSheet zero = sheet;
        const int radius = zero.columnOf("radius_um");
        // rows[2] is the third data row.
        zero.rows[2][radius] = "0";
        check = check_sample(zero, folder, "rock_apatite.csv");
        QVERIFY(!check.ok);
        QCOMPARE(check.messages.size(), 1);
        QCOMPARE(check.messages[0].row, 2);
        QCOMPARE(check.messages[0].column, radius);
        QVERIFY2(check.messages[0].text.startsWith("rock_apatite.csv:6:3: radius_um: "), qPrintable(check.messages[0].text));

        // A track length that is not a number, on line 4 of the length file.
        QByteArray lengths = read_bytes(folder + "/rock_lengths.csv");
        QList<QByteArray> lines = lengths.split('\n');
        lines[3] = "14.x,84.4";
        QVERIFY(write_bytes(folder + "/bad_lengths.csv", lines.join('\n')));
        SampleSheet bad = sheet;
        const int file = bad.columnOf("lengths_file");
        // Row 5 now names the changed file.
        bad.rows[5][file] = "bad_lengths.csv";
        check = check_sample(bad, folder, "rock_apatite.csv");
        QVERIFY(!check.ok);
        QCOMPARE(check.messages[0].row, 5);
        QCOMPARE(check.messages[0].column, file);
        // The text points into the lengths file by its path and line, while row and column point
        // at the sheet cell naming it.
        QVERIFY2(check.messages[0].text.startsWith(folder + "/bad_lengths.csv:4:"), qPrintable(check.messages[0].text));

        // A name Qt would take for one of its resources is a file beside
        // the sample like any other.
        QVERIFY(write_bytes(folder + "/:lengths.csv", read_bytes(folder + "/rock_lengths.csv")));
        SampleSheet colon = sheet;
        // A name starting with ':' must be read as a file in the folder, not as a Qt resource.
        colon.rows[5][file] = ":lengths.csv";
        check = check_sample(colon, folder, "rock_apatite.csv");
        QVERIFY2(check.ok, qPrintable(check.messages.value(0).text));

        // The same sheet checked from another folder has no length file.
        check = check_sample(sheet, dir.path(), "rock_apatite.csv");
        QVERIFY(!check.ok);
        // The failure lands on row 5's file cell, as with the bad file.
        QCOMPARE(check.messages[0].row, 5);
        QCOMPARE(check.messages[0].column, file);
    }

    void pastedCellsSplitAsSpreadsheetsCopyThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<QStringList>>("rows");
        // Rows split at line breaks and cells at tabs.
        QTest::newRow("two by two") << "a\tb\nc\td\n" << QVector<QStringList>{{"a", "b"}, {"c", "d"}};
        // CR LF ends a row too, and a last row without a break still counts.
        QTest::newRow("CR LF, no last break") << "a\tb\r\nc\td" << QVector<QStringList>{{"a", "b"}, {"c", "d"}};
        // Inside quotes, tabs and line breaks belong to the cell and a doubled quote stands for
        // one.
        QTest::newRow("quoted cell") << "\"x\ty\nz\"\t\"say \"\"hi\"\"\"\n"
                                     << QVector<QStringList>{{"x\ty\nz", "say \"hi\""}};
        // A tab with nothing on either side gives two empty cells.
        QTest::newRow("empty cells") << "\t\n" << QVector<QStringList>{{"", ""}};
    }

    void pastedCellsSplitAsSpreadsheetsCopyThem()
    {
        QFETCH(QString, text);
        QFETCH(QVector<QStringList>, rows);
        QCOMPARE(split_pasted(text), rows);
    }

    void progressLinesAreRead_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<double>("iteration");
        QTest::addColumn<double>("secondsLeft");
        // Each line is one JSON object; a missing seconds_left reads as 0.
        QTest::newRow("burn-in") << QByteArray("{\"phase\":\"burn-in\",\"iteration\":12000,\"total\":600000,"
                                               "\"rate\":2105.3,\"acceptance\":0.231,\"seconds_left\":271}")
                                 << true << "burn-in" << 12000.0 << 271.0;
        QTest::newRow("done, fewer keys") << QByteArray("{\"phase\":\"done\",\"iteration\":600000}") << true << "done"
                                          << 600000.0 << 0.0;
        QTest::newRow("not JSON") << QByteArray("histinv: warning") << false << "" << 0.0 << 0.0;
        QTest::newRow("no phase") << QByteArray("{\"iteration\":1}") << false << "" << 0.0 << 0.0;
        // A number given as a string is refused.
        QTest::newRow("a number as text") << QByteArray("{\"phase\":\"sampling\",\"iteration\":\"1\"}") << false << ""
                                          << 0.0 << 0.0;
        QTest::newRow("an array") << QByteArray("[1,2]") << false << "" << 0.0 << 0.0;
        // 1e999 lies beyond the range of a double, and the whole line is refused.
        QTest::newRow("beyond the doubles") << QByteArray("{\"phase\":\"sampling\",\"total\":1e999}") << false << ""
                                            << 0.0 << 0.0;
    }

    void progressLinesAreRead()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, read);
        QFETCH(QString, phase);
        QFETCH(double, iteration);
        QFETCH(double, secondsLeft);
        const auto p = parse_progress(line);
        QCOMPARE(p.has_value(), read);
        // The fields are compared only when a value came back.
        if (!read) return;
        QCOMPARE(p->phase, phase);
        QCOMPARE(p->iteration, iteration);
        QCOMPARE(p->secondsLeft, secondsLeft);
    }

    void runFolderStateFromRunTxt()
    {
        QTemporaryDir dir;
        // A folder with nothing in it and one that does not exist both read as Empty.
        QCOMPARE(folder_state(dir.path()), FolderState::Empty);
        QCOMPARE(folder_state(dir.filePath("missing")), FolderState::Empty);
        // The state comes from the status line of run.txt; other lines may come first, a CR LF end
        // is accepted, and text with no status gives Unknown.
        const QList<QPair<QByteArray, FolderState>> cases{
            {"command: histinv\nstatus: complete\n", FolderState::Complete},
            {"status: interrupted\n", FolderState::Interrupted},
            {"status: running\r\n", FolderState::Running},
            {"garbage\n", FolderState::Unknown}};
        for (const auto& [text, state] : cases) {
            // Each case overwrites the same run.txt.
            QVERIFY(write_bytes(dir.filePath("run.txt"), text));
            QCOMPARE(folder_state(dir.path()), state);
        }
    }

    void commandLines()
    {
        const RunSettings s{2000, 1000, 2, 0, 7};
        // With threads 0 no -j option is passed; --progress-json comes last.
        QCOMPARE(run_arguments("r.csv", "f.con", "out", s, false),
                 (QStringList{"-s", "r.csv", "-c", "f.con", "-o", "out", "-n", "2000", "-b", "1000", "--chains", "2",
                              "--seed", "7", "--progress-json"}));
        const RunSettings three{2000, 1000, 2, 3, 7};
        // mid(14) skips the fourteen arguments up to "--seed 7", the same as above; overwrite adds
        // --overwrite and 3 threads add -j 3.
        QCOMPARE(run_arguments("r.csv", "f.con", "out", three, true).mid(14),
                 (QStringList{"--overwrite", "-j", "3", "--progress-json"}));
        // Resuming names only the run folder, the thread count and the progress option.
        QCOMPARE(resume_arguments("out", three), (QStringList{"--resume", "out", "-j", "3", "--progress-json"}));
    }
};

// No widgets are made here, so a core application is enough.
QTEST_GUILESS_MAIN(FilesTest)
#include "test_histgui_files.moc"
