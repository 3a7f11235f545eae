#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A picture file that cannot be read as a picture.
class EPictureError : public std::runtime_error {
public:
    explicit EPictureError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Makes the album thumbnails the library stores. Declared here, where no picture
// classes are linked; the program's picture code implements it. Stores of many
// pictures call MakeThumbnail from several worker threads at once.
class IPictureCodec {
public:
    virtual ~IPictureCodec() = default;
    // The picture of the file fitted into size x size pixels, keeping its shape,
    // centred on white, as JPEG data of the quality (1..100). Throws EPictureError
    // when the file cannot be read as a picture.
    virtual QByteArray MakeThumbnail(const QString &fileName, int size, int quality) = 0;
};
