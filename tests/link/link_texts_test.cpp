// What the technician reads for each kind of link error: one Russian wording per kind,
// carried by the error itself, and the kind each real failure on the wire ends in.
#include <QRegularExpression>
#include <QTcpServer>

#include <functional>
#include <set>

#include "linktest.h"

namespace luva::test {
namespace {

using sim::FaultKind;
using Kind = LinkError::Kind;

// Pairs a kind with the exact UTF-8 wording the technician should read for it.
struct KindText {
    Kind kind;
    const char* words;
};

// Each wording here must differ from all the others, and no letter in any of them may be Latin.
const KindText kKindTexts[] = {
    {Kind::NotConnected, "Нет подключения к прибору."},
    {Kind::ConnectFailed, "Не удалось подключиться к прибору."},
    {Kind::ConnectRefused, "Прибор отклонил подключение."},
    {Kind::HostNotFound, "Адрес прибора не найден."},
    {Kind::Timeout, "Прибор не ответил вовремя."},
    {Kind::Closed, "Связь с прибором прервана: соединение закрыто."},
    {Kind::BrokenReply, "Ответ прибора пришёл не полностью."},
    {Kind::WriteFailed, "Не удалось передать данные в прибор."},
    {Kind::Busy, "Идёт обмен с прибором. Повторите действие."},
};

// Matches any ASCII Latin letter, so a text in Cyrillic letters, digits and punctuation passes,
// but an untranslated or mixed message fails.
bool hasLatinLetters(const QString& text)
{
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

TEST(LinkTexts, EveryKindHasItsOwnRussianWords)
{
    std::set<QString> seen;
    for (const KindText& c : kKindTexts) {
        // The table holds UTF-8 literals, so they are decoded before being compared with QString
        // results.
        const QString words = QString::fromUtf8(c.words);
        EXPECT_EQ(linkErrorText(c.kind), words) << int(c.kind);
        // the error carries the same words, for every box that shows it
        EXPECT_EQ(LinkError(c.kind).text(), words);
        // what() gives narrow bytes; decoding them as UTF-8 and matching shows the exception
        // carries the same wording, not an English one.
        EXPECT_EQ(QString::fromUtf8(LinkError(c.kind).what()), words);
        EXPECT_FALSE(hasLatinLetters(words)) << int(c.kind);
        // insert's second is false when the wording is already in the set, so a shared wording
        // fails here and is named.
        EXPECT_TRUE(seen.insert(words).second) << "two kinds share " << c.words;
    }
    // Refused and host-not-found count as connect failures; a time-out does not.
    EXPECT_TRUE(LinkError(Kind::ConnectRefused).connectFailure());
    EXPECT_TRUE(LinkError(Kind::HostNotFound).connectFailure());
    EXPECT_FALSE(LinkError(Kind::Timeout).connectFailure());
}

// A failure on the wire, and the kind (and so the words) it ends in.
struct WireCase {
    const char* name;
    // arrange prepares the simulator or the link; exchange then runs the call that is expected to
    // throw LinkError.
    std::function<void(sim::DeviceSimulator&, DeviceLink&)> arrange;
    std::function<void(DeviceLink&)> exchange;
    Kind kind;
};

// gtest prints a parameter through PrintTo, so failures name the case instead of dumping its
// bytes.
void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

// Both Short faults, with 40 and with 1, are expected to end in BrokenReply; the NoReply fault
// ends in Timeout within the fixture's short wait.
const WireCase kWireCases[] = {
    {"silence", [](sim::DeviceSimulator& s, DeviceLink&) { s.addFault({CMD_READ_BLOCK, 2}, {FaultKind::NoReply}); },
     [](DeviceLink& l) { blockRead(l, 2, 528); }, Kind::Timeout},
    {"reply cut short", [](sim::DeviceSimulator& s, DeviceLink&) { s.addFault({CMD_READ_BLOCK, 2}, {FaultKind::Short, 40}); },
     [](DeviceLink& l) { blockRead(l, 2, 528); }, Kind::BrokenReply},
    {"crc byte missing", [](sim::DeviceSimulator& s, DeviceLink&) { s.addFault({CMD_READ_BLOCK, 2}, {FaultKind::Short, 1}); },
     [](DeviceLink& l) { blockRead(l, 2, 528); }, Kind::BrokenReply},
    {"device closes", [](sim::DeviceSimulator& s, DeviceLink&) { s.addFault({CMD_READ_STATUS}, {FaultKind::CloseBefore}); },
     [](DeviceLink& l) { statusPoll(l, 0xA2, 64); }, Kind::Closed},
    {"not connected", [](sim::DeviceSimulator&, DeviceLink& l) { l.disconnect(); },
     [](DeviceLink& l) { keepAlive(l, true); }, Kind::NotConnected},
    {"exchange inside another", [](sim::DeviceSimulator&, DeviceLink&) {},
     [](DeviceLink& l) {
         // outer stays alive while blockRead opens a second exchange on the same link; that nested
         // exchange is the one expected to throw Busy.
         Exchange outer(l);
         blockRead(l, 2, 528);
     },
     Kind::Busy},
};

class LinkWireTexts : public LinkTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(LinkWireTexts, AFailureEndsInItsKindAndItsWords)
{
    const WireCase& c = GetParam();
    // sim is held by pointer, so the case gets the simulator by reference.
    c.arrange(*sim, link);
    try {
        c.exchange(link);
        // Reached only if the exchange returned normally; each case must throw.
        FAIL() << "no LinkError";
    } catch (const LinkError& e) {
        // Checks the kind first, then that the carried text is exactly the shared wording for that
        // kind.
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_EQ(e.text(), linkErrorText(c.kind));
        EXPECT_FALSE(hasLatinLetters(e.text())) << e.what();
    }
}

// gtest names may hold only letters, digits and underscores, so spaces become underscores: "reply
// cut short" gives "reply_cut_short".
INSTANTIATE_TEST_SUITE_P(Faults, LinkWireTexts, ::testing::ValuesIn(kWireCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             return n;
                         });

TEST(LinkConnectTexts, ARefusedConnectSaysSoInRussian)
{
    // Port 0 lets the system choose a free port; closing the server right away leaves a local port
    // with nothing listening, so the connect should be refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    DeviceLink link;
    try {
        link.connectTo(kLoopback, port);
        FAIL() << "connected to a closed port";
    } catch (const LinkError& e) {
        // Compared with a literal rather than linkErrorText, so the refused wording is pinned on
        // its own.
        EXPECT_EQ(e.text(), QStringLiteral("Прибор отклонил подключение."));
    }
}

} // namespace
} // namespace luva::test
