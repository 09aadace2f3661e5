#pragma once

#include <QByteArray>
#include <QIODevice>

namespace pellor {

// A request body that can be read once and never rewound. Qt sends a request
// again by itself when a connection drops before any answer; for that it must
// rewind the body, which this device refuses, so the request fails instead of
// reaching the service a second time.
class SingleUseBody : public QIODevice {
    Q_OBJECT
public:
    explicit SingleUseBody(QByteArray bytes, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

} // namespace pellor
