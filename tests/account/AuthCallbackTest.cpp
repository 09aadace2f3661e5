/*
 * Feeds callback addresses to AuthCallback::oneTimeToken() and checks whether a token comes back
 * and what it reads. The table lists the accepted texts first and the refused ones after them, and
 * one test function runs over all the rows. No service, window or shared state is involved, so a
 * new rule needs just another row.
 */
#include "account/AuthCallback.h"

#include <QTest>

using pellor::AuthCallback;

// Which callback texts carry a one-time token, and which token.
class AuthCallbackTest : public QObject {
    Q_OBJECT
private slots:
    // For refused rows the token column is a filler that is not compared. An accepted row may
    // expect an empty token, so `accepted` has to be a column of its own.
    void oneTimeToken_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("token");

        QTest::newRow("callback") << "pellor://auth/callback?ott=abc123" << true << "abc123";
        QTest::newRow("other items around") << "pellor://auth/callback?a=1&ott=tok&b=2" << true << "tok";
        QTest::newRow("first ott wins") << "pellor://auth/callback?state=x&ott=first&ott=second" << true << "first";
        // "ott=" has a value, though an empty one, and is accepted. "ott" without the equals sign
        // has none and is refused further down.
        QTest::newRow("empty value counts") << "pellor://auth/callback?ott=" << true << "";
        // Escapes are decoded after the query is split. Decoding first would turn %26 into a
        // separator and cut the token short of "a+b=&c".
        QTest::newRow("percent-decoded") << "pellor://auth/callback?ott=a%2Bb%3D%26c" << true << "a+b=&c";
        // A plus sign stays as it is and does not become a space, as it would in form data.
        QTest::newRow("plus kept") << "pellor://auth/callback?ott=a+b" << true << "a+b";
        QTest::newRow("fragment left out") << "pellor://auth/callback?ott=tok#frag" << true << "tok";
        QTest::newRow("port and user ignored") << "pellor://me@auth:8080/callback?ott=tok" << true << "tok";

        // Scheme, host and path are compared with their case. QUrl lowercases scheme and host
        // while parsing, so these rows depend on the text as it was received.
        QTest::newRow("scheme spelled Pellor") << "Pellor://auth/callback?ott=tok" << false << "";
        QTest::newRow("scheme upper case") << "PELLOR://auth/callback?ott=tok" << false << "";
        QTest::newRow("other scheme") << "https://auth/callback?ott=tok" << false << "";
        QTest::newRow("no scheme") << "//auth/callback?ott=tok" << false << "";
        QTest::newRow("host spelled Auth") << "pellor://Auth/callback?ott=tok" << false << "";
        QTest::newRow("other host") << "pellor://auth.evil/callback?ott=tok" << false << "";
        QTest::newRow("no host") << "pellor:///callback?ott=tok" << false << "";
        QTest::newRow("no authority") << "pellor:/callback?ott=tok" << false << "";
        QTest::newRow("path /callbacks") << "pellor://auth/callbacks?ott=tok" << false << "";
        QTest::newRow("path spelled Callback") << "pellor://auth/Callback?ott=tok" << false << "";
        QTest::newRow("path with slash") << "pellor://auth/callback/?ott=tok" << false << "";
        QTest::newRow("no path") << "pellor://auth?ott=tok" << false << "";
        QTest::newRow("no query") << "pellor://auth/callback" << false << "";
        QTest::newRow("empty query") << "pellor://auth/callback?" << false << "";
        QTest::newRow("ott without value") << "pellor://auth/callback?ott" << false << "";
        // The first ott item decides, even without a value; the later one is not used instead.
        QTest::newRow("first ott without value") << "pellor://auth/callback?ott&ott=later" << false << "";
        QTest::newRow("name differs in case") << "pellor://auth/callback?OTT=tok" << false << "";
        QTest::newRow("no ott item") << "pellor://auth/callback?token=tok" << false << "";
        QTest::newRow("ott only in fragment") << "pellor://auth/callback?x=1#ott=tok" << false << "";
        // A cut-off escape, or bytes that are not UTF-8, refuse the whole callback and do not
        // yield a damaged token.
        QTest::newRow("broken escape") << "pellor://auth/callback?ott=a%2" << false << "";
        QTest::newRow("not utf-8") << "pellor://auth/callback?ott=%FF" << false << "";
        QTest::newRow("space inside") << "pellor://auth/callback?ott=a b" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void oneTimeToken()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QFETCH(QString, token);
        const std::optional<QString> result = AuthCallback::oneTimeToken(url);
        QCOMPARE(result.has_value(), accepted);
        // The result may be read only when it holds a value, so refused rows stop at the check
        // above.
        if (accepted)
            QCOMPARE(*result, token);
    }
};

QTEST_GUILESS_MAIN(AuthCallbackTest)
#include "AuthCallbackTest.moc"
