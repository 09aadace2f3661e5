/*
 * Checks that icons can be looked up by name, draw something, take on a tint and are cached
 * without being mixed up. The tests judge the rendered pixels, mainly the alpha and the colour at
 * the centre of the "plus" icon. They also cover names that must give nothing, so that callers can
 * rely on a null icon or pixmap as the sign of an unknown name.
 */
#include "ui/Icons.h"

#include <QTest>

using pellor::Icons;

class IconsTest : public QObject {
    Q_OBJECT
private slots:
    // The rows come from Icons::names() itself, so a newly added icon is tested without a change
    // here.
    void everyNameResolves_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : Icons::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyNameResolves()
    {
        QFETCH(QString, name);
        const QIcon icon = Icons::icon(name);
        QVERIFY(!icon.isNull());
        // Something is actually drawn.
        const QImage image = icon.pixmap(QSize(24, 24)).toImage();
        QCOMPARE(image.size(), QSize(24, 24));
        // Both loops stop at the first pixel that is not fully transparent. An icon that loads but
        // draws nothing passes the null check above and fails here.
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) > 0;
        QVERIFY(painted);
    }

    // Spelled out by hand, because a removed or renamed icon would simply vanish from the rows of
    // everyNameResolves(). The missing name is the failure message.
    void namesTheBriefAsks()
    {
        for (const char* name : {"board", "archive", "chart", "bell", "sparkles", "bubble", "person", "plus", "refresh",
                                 "info", "gear", "person-add", "search", "close", "chevron-down", "check", "trash",
                                 "copy", "wand", "arrow-right"})
            QVERIFY2(Icons::contains(QString::fromLatin1(name)), name);
    }

    void unknownOrPathLikeNamesGiveNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << QStringLiteral("rocket");
        QTest::newRow("empty") << QString();
        // Ends in a known name, so it would be found if names were used as file paths without a
        // check.
        QTest::newRow("path") << QStringLiteral("../icons/plus");
    }
    void unknownOrPathLikeNamesGiveNothing()
    {
        QFETCH(QString, name);
        QVERIFY(Icons::icon(name).isNull());
        QVERIFY(Icons::pixmap(name, QSize(16, 16)).isNull());
    }

    void tintRecoloursStrokes()
    {
        const QImage image = Icons::pixmap(QStringLiteral("plus"), QSize(24, 24), QColor(255, 0, 0)).toImage();
        // The two strokes of the plus cross here, so the pixel is well covered. In premultiplied
        // form each channel is scaled by alpha: pure red at alpha 230 reads as red 230, green 0.
        const QRgb centre = image.pixel(12, 12);
        QVERIFY(qAlpha(centre) > 200);
        QCOMPARE(qRed(centre), qAlpha(centre));  // premultiplied pure red
        QCOMPARE(qGreen(centre), 0);
    }

    void renderingsAreKeptApartByTintSizeAndScale()
    {
        const QString plus = QStringLiteral("plus");
        const QPixmap red = Icons::pixmap(plus, QSize(24, 24), QColor(255, 0, 0));
        // The same request again is the kept rendering, not a new one.
        QCOMPARE(Icons::pixmap(plus, QSize(24, 24), QColor(255, 0, 0)).cacheKey(), red.cacheKey());

        // Same name and size, different tint. Any red left here would mean the kept red rendering
        // was returned by mistake.
        const QImage blue = Icons::pixmap(plus, QSize(24, 24), QColor(0, 0, 255)).toImage();
        QCOMPARE(qBlue(blue.pixel(12, 12)), qAlpha(blue.pixel(12, 12)));
        QCOMPARE(qRed(blue.pixel(12, 12)), 0);

        const QPixmap small = Icons::pixmap(plus, QSize(12, 12), QColor(255, 0, 0));
        QCOMPARE(small.size(), QSize(12, 12));
        // Scale 2.0 turns 12 x 12 logical units into 24 x 24 real pixels. That is the pixel size
        // of the first red pixmap too, yet the two must differ in device pixel ratio, so pixel
        // size alone cannot identify a rendering.
        const QPixmap sharp = Icons::pixmap(plus, QSize(12, 12), QColor(255, 0, 0), 2.0);
        QCOMPARE(sharp.size(), QSize(24, 24));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QCOMPARE(small.devicePixelRatio(), 1.0);

        // Icons keep their modes apart too: the disabled look is fainter.
        const QIcon icon = Icons::icon(plus, QColor(255, 0, 0));
        const QImage normal = icon.pixmap(QSize(24, 24), QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage();
        QVERIFY(qAlpha(disabled.pixel(12, 12)) < qAlpha(normal.pixel(12, 12)));
        // Asked for again after the disabled one, the normal rendering must be unchanged, so
        // neither mode has replaced the other.
        QCOMPARE(icon.pixmap(QSize(24, 24), QIcon::Normal).toImage(), normal);
    }
};

QTEST_MAIN(IconsTest)
#include "IconsTest.moc"
