// Code page 1251: the text of the device, the settings file and the name lists.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "platform/cp1251.h"

namespace luva {
namespace {

// A text and the exact bytes it has in code page 1251.
struct RoundTrip {
    const char* text;   // UTF-8 source text
    QByteArray bytes;
};

// Each case is checked in both directions and through both decode overloads, the QByteArray one
// and the pointer-and-length one; the empty case shows that nothing encodes and decodes to
// nothing.
TEST(Cp1251, EncodesAndDecodesBothWays)
{
    const RoundTrip cases[] = {
        {"Иванов Пётр Ёжиков №5",
         QByteArray("\xC8\xE2\xE0\xED\xEE\xE2 \xCF\xB8\xF2\xF0 \xA8\xE6\xE8\xEA\xEE\xE2 \xB9" "5")},
        {"АЯаяЁё", QByteArray("\xC0\xDF\xE0\xFF\xA8\xB8")},
        {"ЄєІіЇїҐґЎў", QByteArray("\xAA\xBA\xB2\xB3\xAF\xBF\xA5\xB4\xA1\xA2")},
        {"€–—«»°±\u00A0™", QByteArray("\x88\x96\x97\xAB\xBB\xB0\xB1\xA0\x99")},
        {"Stendo-2 [Main] 0..9", QByteArray("Stendo-2 [Main] 0..9")},
        {"", QByteArray()},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cp1251::encode(text), c.bytes);
        EXPECT_EQ(cp1251::decode(c.bytes), text);
        EXPECT_EQ(cp1251::decode(c.bytes.constData(), c.bytes.size()), text);
    }
}

// encode writes one '?' for each character that has no byte. A character outside the BMP is two
// UTF-16 units yet gives a single '?', while a lone surrogate gives one '?' of its own.
TEST(Cp1251, UnmappableCharactersBecomeQuestionMarks)
{
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QString::fromUtf8("Müller"), "M?ller"},
        {QString::fromUtf8("日本"), "??"},
        {QString::fromUtf8("A😀B"), "A?B"},                // one character outside the BMP
        {QString(QChar(0xD800)) + u'x', "?x"},            // a lone surrogate
        {QString(QChar(0xFFFD)), "?"},
        {QString::fromUtf8("Ā\u0098"), "??"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(cp1251::encode(c.text), c.bytes);
    }
}

// All 256 byte values decode to exactly 256 characters, so every byte, the undefined one included,
// keeps its position.
TEST(Cp1251, EveryDefinedByteSurvivesDecodeAndEncode)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = cp1251::decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0x98), QChar(0xFFFD));   // the one byte the code page leaves undefined

    // Only the undefined byte fails to come back: its replacement character has no byte and so
    // encodes as '?'.
    QByteArray expected = all;
    expected[0x98] = '?';
    EXPECT_EQ(cp1251::encode(text), expected);
}

// Zero bytes neither end the decoded text nor are dropped by encode: four bytes in, four
// characters, four bytes out.
TEST(Cp1251, ZeroBytesAreKeptAsCharacters)
{
    const QByteArray padded("\xC8\xE2\0\0", 4);
    const QString text = cp1251::decode(padded);
    EXPECT_EQ(text.size(), 4);
    EXPECT_EQ(cp1251::encode(text), padded);
}

} // namespace
} // namespace luva
