/*
 * Checks how a board role is read from JSON, written back and ranked. Text is matched to owner or
 * editor without regard to case, and any other text becomes a custom role that keeps its exact
 * spelling. The comparison operators then place custom roles below editor and editor below owner.
 */
#include "model/BoardRole.h"
#include "model/JsonDecodingError.h"

#include <QTest>

using pellor::BoardRole;

class BoardRoleTest : public QObject {
    Q_OBJECT
private slots:
    void fromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<BoardRole>("role");
        QTest::addColumn<QString>("written");
        QTest::newRow("OWNER") << "OWNER" << BoardRole::owner() << "OWNER";
        QTest::newRow("owner") << "owner" << BoardRole::owner() << "OWNER";
        QTest::newRow("Owner") << "Owner" << BoardRole::owner() << "OWNER";
        QTest::newRow("editor") << "editor" << BoardRole::editor() << "EDITOR";
        // Unicode upper-casing turns the dotless i into a plain I, so the text matches EDITOR
        // although lower-casing would not get there.
        QTest::newRow("dotless i upper-cases to EDITOR") << QString::fromUtf8("edıtor") << BoardRole::editor() << "EDITOR";
        QTest::newRow("unknown kept as received") << "viewer" << BoardRole::custom("viewer") << "viewer";
        // White space counts as part of the text, so a padded owner becomes a custom role without
        // the owner's rank.
        QTest::newRow("spaces not trimmed") << " owner " << BoardRole::custom(" owner ") << " owner ";
        QTest::newRow("empty") << "" << BoardRole::custom("") << "";
    }
    void fromText()
    {
        QFETCH(QString, text);
        QFETCH(BoardRole, role);
        QFETCH(QString, written);
        // Reading goes through fromJson, so the rows cover the decoding path as well as the
        // matching.
        const BoardRole read = BoardRole::fromJson(QJsonValue(text));
        QCOMPARE(read, role);
        QCOMPARE(read.text(), written);
    }

    void onlyTextIsARole()
    {
        QVERIFY_THROWS_EXCEPTION(pellor::JsonDecodingError, BoardRole::fromJson(QJsonValue(1)));
        // Null is rejected like a number and does not turn into an empty custom role, while an
        // empty string does.
        QVERIFY_THROWS_EXCEPTION(pellor::JsonDecodingError, BoardRole::fromJson(QJsonValue(QJsonValue::Null)));
    }

    void ordersCustomBelowEditorBelowOwner_data()
    {
        QTest::addColumn<BoardRole>("a");
        QTest::addColumn<BoardRole>("b");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("less");
        QTest::addColumn<bool>("greater");
        QTest::newRow("custom < editor") << BoardRole::custom("x") << BoardRole::editor() << false << true << false;
        QTest::newRow("editor < owner") << BoardRole::editor() << BoardRole::owner() << false << true << false;
        QTest::newRow("owner > custom") << BoardRole::owner() << BoardRole::custom("z") << false << false << true;
        QTest::newRow("owner == owner") << BoardRole::owner() << BoardRole::owner() << true << false << false;
        QTest::newRow("same custom text") << BoardRole::custom("A") << BoardRole::custom("A") << true << false << false;
        // Two different custom roles are unequal, yet neither ranks above the other. Both <= and
        // >= are therefore true while == is false, so equality must not be inferred from the
        // ordering.
        QTest::newRow("customs differing in case rank alike")
            << BoardRole::custom("admin") << BoardRole::custom("ADMIN") << false << false << false;
    }
    void ordersCustomBelowEditorBelowOwner()
    {
        QFETCH(BoardRole, a);
        QFETCH(BoardRole, b);
        QFETCH(bool, equal);
        QFETCH(bool, less);
        QFETCH(bool, greater);
        QCOMPARE(a == b, equal);
        QCOMPARE(a < b, less);
        QCOMPARE(a > b, greater);
        QCOMPARE(a <= b, !greater);
        QCOMPARE(a >= b, !less);
    }
};

QTEST_GUILESS_MAIN(BoardRoleTest)
#include "BoardRoleTest.moc"
