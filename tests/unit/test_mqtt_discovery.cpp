// What watch publishes, apart from the broker: broker addresses and topic
// names read and made safe, the watch options, and the discovery configs made
// from a state the simulated board answered (valid JSON, unique ids, units
// and device classes, templates that read only keys of the state).
#include "cli/cli_options.h"
#include "cli/ha_discovery.h"
#include "cli/status_view.h"
#include "common/frame_bytes.h"
#include "protocol/live_status.h"
#include "sim/sim_board.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {
CliRequest Parse(QStringList args)
{
    args.prepend(QStringLiteral("pylvexctl"));
    return ParseCli(args);
}

// The state the board answers to a batch read, as status --json prints it.
QJsonObject BoardState(const SimOptions &options)
{
    SimBoard board(options, [] { return std::int64_t{1700000000000}; });
    const auto request = BatchRequestPayload();
    const std::vector<SimBytes> answers = board.Handle(FrameOf(Bytes(request.begin(), request.end())));
    EXPECT_FALSE(answers.empty());
    if (answers.empty())
        return {};
    const BatchStatus answer = ParseBatchStatus(answers[0].data(), answers[0].size());
    EXPECT_TRUE(answer.accepted) << answer.reason;
    LiveStatus live;
    ApplyBatchStatus(live, answer);
    return StatusReport(live, QDateTime::currentDateTime(), false, true);
}
} // namespace

TEST(MqttSettings, BrokerAddressesAreReadStrictly)
{
    struct Case {
        const char *url;
        bool accepted;
        const char *host;
        int port;
        const char *user;
        bool tls;
    };
    const Case cases[] = {
        {"mqtt://broker.local", true, "broker.local", 1883, "", false},
        {"mqtt://pack@10.0.0.2:1884", true, "10.0.0.2", 1884, "pack", false},
        {"mqtts://pack@broker", true, "broker", 8883, "pack", true},
        {"MQTTS://[::1]:9000/", true, "::1", 9000, "", true},
        {"mqtt://pack:secret@broker", false, "", 0, "", false},
        {"http://broker", false, "", 0, "", false},
        {"mqtt://", false, "", 0, "", false},
        {"mqtt://broker/topic", false, "", 0, "", false},
        {"mqtt://broker?x=1", false, "", 0, "", false},
        {"mqtt://broker:70000", false, "", 0, "", false},
        {"broker:1883", false, "", 0, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        MqttSettings s;
        QString error;
        ASSERT_EQ(ParseMqttUrl(QLatin1String(c.url), &s, &error), c.accepted) << error.toStdString();
        if (!c.accepted) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(s.host, QLatin1String(c.host));
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.user, QLatin1String(c.user));
        EXPECT_EQ(s.tls, c.tls);
    }
    MqttSettings s;
    QString error;
    ParseMqttUrl(QStringLiteral("mqtt://u:p@h"), &s, &error);
    EXPECT_TRUE(error.contains(QLatin1String(kMqttPasswordVariable))) << error.toStdString();
}

TEST(MqttSettings, NamesAreMadeSafeForATopicLevel)
{
    const std::pair<QString, QString> names[] = {
        {"PYLSIM16S50A0001", "PYLSIM16S50A0001"},
        {"RACK-A/07", "RACK-A_07"},
        {"a+b#c", "a_b_c"},
        {"  x y ", "x_y"},
        {"板卡", ""},
        {"/+#", ""},
        {QString(80, u'Z'), QString(64, u'Z')},
    };
    for (const auto &[name, safe] : names)
        EXPECT_EQ(TopicSafe(name), safe) << name.toStdString();
    EXPECT_EQ(PortTopicName(QStringLiteral("/dev/pts/3")), QStringLiteral("pts_3"));
    EXPECT_EQ(PortTopicName(QStringLiteral("ttyUSB0")), QStringLiteral("ttyUSB0"));
    for (const char *prefix : {"pylvex", "site/rack1", "a-b_c"})
        EXPECT_TRUE(ValidTopicPrefix(QLatin1String(prefix))) << prefix;
    for (const char *prefix : {"", "a/+/b", "#", "a//b", "/a", "a/"})
        EXPECT_FALSE(ValidTopicPrefix(QLatin1String(prefix))) << prefix;
}

TEST(MqttSettings, WatchOptions)
{
    qputenv(kMqttPasswordVariable, "from-the-environment");
    CliRequest r = Parse({"watch", "--port", "ttyUSB0", "--port", "/dev/pts/4", "--mqtt", "mqtts://pack@broker",
                          "--mqtt-prefix", "site/rack1", "--no-discovery", "--csv", "folder"});
    qunsetenv(kMqttPasswordVariable);
    ASSERT_EQ(r.action, CliRequest::Action::Run) << r.text.toStdString();
    EXPECT_EQ(r.ports, QStringList({"ttyUSB0", "/dev/pts/4"}));
    EXPECT_TRUE(r.mqtt);
    EXPECT_EQ(r.mqttSettings.password, QStringLiteral("from-the-environment"));
    EXPECT_EQ(r.mqttSettings.prefix, QStringLiteral("site/rack1"));
    EXPECT_FALSE(r.mqttSettings.discovery);
    EXPECT_EQ(r.csvPath, QStringLiteral("folder"));

    CliRequest plain = Parse({"watch", "--mqtt", "mqtt://broker"});
    ASSERT_EQ(plain.action, CliRequest::Action::Run);
    EXPECT_EQ(plain.mqttSettings.prefix, QStringLiteral("pylvex"));
    EXPECT_TRUE(plain.mqttSettings.discovery);
    EXPECT_FALSE(Parse({"watch"}).mqtt);

    QTemporaryFile ca;
    ASSERT_TRUE(ca.open());
    EXPECT_EQ(Parse({"watch", "--mqtt", "mqtts://b", "--mqtt-cafile", ca.fileName()}).mqttSettings.caFile,
              ca.fileName());
    const QStringList refused[] = {
        {"watch", "--mqtt-prefix", "p"},
        {"watch", "--no-discovery"},
        {"watch", "--mqtt", "mqtt://b", "--mqtt-prefix", "a/#"},
        {"watch", "--mqtt", "mqtt://b", "--mqtt-cafile", ca.fileName()},
        {"watch", "--mqtt", "mqtts://b", "--mqtt-cafile", "/no/such/ca.pem"},
        {"watch", "--mqtt", "mqtt://u:p@b"},
        {"watch", "--port", "a", "--port", "b", "--csv", "-"},
        {"watch", "--port", "a", "--port", "a"},
        {"status", "--mqtt", "mqtt://b"},
    };
    for (const QStringList &args : refused) {
        CliRequest f = Parse(args);
        EXPECT_EQ(f.action, CliRequest::Action::Fail) << args.join(' ').toStdString();
        EXPECT_FALSE(f.text.isEmpty());
    }
}

TEST(HaDiscovery, ConfigsForEveryEntityTheBoardReports)
{
    SimOptions options;
    options.sn = "RACK-A/07";
    const QJsonObject state = BoardState(options);
    ASSERT_TRUE(state.contains("cells_mv"));
    const qsizetype cells = state["cells_mv"].toArray().size();
    const qsizetype probes = state["temperatures_c"].toArray().size();
    ASSERT_GT(cells, 0);
    ASSERT_GT(probes, 0);

    const BoardTopics topics = TopicsOf(QStringLiteral("site/rack1"), TopicSafe(state["sn"].toString()));
    EXPECT_EQ(topics.state, QStringLiteral("site/rack1/RACK-A_07/state"));
    EXPECT_EQ(topics.availability, QStringLiteral("site/rack1/RACK-A_07/availability"));
    const std::vector<MqttMessage> configs = DiscoveryConfigs(topics, state);

    // Unit, device class and state class of the entities, by key.
    struct Expect {
        const char *unit;
        const char *deviceClass;
        const char *stateClass;
    };
    const std::map<QString, Expect> expected = {
        {"soc", {"%", "battery", "measurement"}},
        {"soh", {"%", nullptr, "measurement"}},
        {"voltage", {"V", "voltage", "measurement"}},
        {"current", {"A", "current", "measurement"}},
        {"power", {"W", "power", "measurement"}},
        {"remaining_capacity", {"mAh", nullptr, "measurement"}},
        {"full_capacity", {"mAh", nullptr, "measurement"}},
        {"cycles", {nullptr, nullptr, "total_increasing"}},
        {"cell_highest", {"mV", "voltage", "measurement"}},
        {"cell_lowest", {"mV", "voltage", "measurement"}},
        {"cell_difference", {"mV", "voltage", "measurement"}},
        {"temperature_1", {"°C", "temperature", "measurement"}},
        {QStringLiteral("cell_%1").arg(cells), {"mV", "voltage", "measurement"}},
        {"mos_charge", {nullptr, "power", nullptr}},
        {"mos_discharge", {nullptr, "power", nullptr}},
        {"mos_pre_discharge", {nullptr, "power", nullptr}},
        {"alarm", {nullptr, "problem", nullptr}},
        {"protection", {nullptr, "problem", nullptr}},
        {"alarms", {nullptr, nullptr, nullptr}},
        {"protections", {nullptr, nullptr, nullptr}},
    };
    EXPECT_EQ(configs.size(), expected.size() - 2 + static_cast<std::size_t>(cells + probes));

    const QRegularExpression topicShape(
        QStringLiteral("^homeassistant/(sensor|binary_sensor)/RACK-A_07_([a-z_0-9]+)/config$"));
    const QRegularExpression read(QStringLiteral("value_json\\.([a-z_]+)"));
    std::set<QString> ids;
    std::set<QString> keys;
    for (const MqttMessage &m : configs) {
        SCOPED_TRACE(m.topic.toStdString());
        EXPECT_TRUE(m.retain);
        const QRegularExpressionMatch shape = topicShape.match(QString::fromUtf8(m.topic));
        ASSERT_TRUE(shape.hasMatch());
        QJsonParseError error;
        const QJsonObject c = QJsonDocument::fromJson(m.payload, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        EXPECT_TRUE(ids.insert(c["unique_id"].toString()).second);
        const QString key = shape.captured(2);
        keys.insert(key);
        EXPECT_EQ(c["state_topic"].toString(), topics.state);
        EXPECT_EQ(c["availability_topic"].toString(), topics.availability);
        EXPECT_FALSE(c["name"].toString().isEmpty());
        const QJsonObject device = c["device"].toObject();
        EXPECT_EQ(device["serial_number"].toString(), QStringLiteral("RACK-A/07"));
        EXPECT_EQ(device["sw_version"], state["software_version"]);
        EXPECT_EQ(device["hw_version"], state["hardware_version"]);
        EXPECT_FALSE(device["model"].toString().isEmpty());
        // Every key a template reads is in the state.
        for (const QRegularExpressionMatch &k : read.globalMatch(c["value_template"].toString()))
            EXPECT_TRUE(state.contains(k.captured(1))) << k.captured(1).toStdString();
        const auto e = expected.find(key);
        if (e == expected.end())
            continue;
        EXPECT_EQ(shape.captured(1) == QLatin1String("binary_sensor"),
                  !e->second.unit && !e->second.stateClass && e->second.deviceClass);
        auto field = [&](const char *name) { return c[QLatin1String(name)].toString(); };
        EXPECT_EQ(field("unit_of_measurement"), QString::fromUtf8(e->second.unit ? e->second.unit : ""));
        EXPECT_EQ(field("device_class"), QLatin1String(e->second.deviceClass ? e->second.deviceClass : ""));
        EXPECT_EQ(field("state_class"), QLatin1String(e->second.stateClass ? e->second.stateClass : ""));
    }
    for (const auto &[key, unused] : expected)
        EXPECT_TRUE(keys.count(key)) << key.toStdString();
    EXPECT_TRUE(keys.count(QStringLiteral("temperature_%1").arg(probes)));
    EXPECT_FALSE(keys.count(QStringLiteral("cell_%1").arg(cells + 1)));

    // A state without the cells and the power item announces none of theirs.
    QJsonObject partial = state;
    for (const char *key : {"cells_mv", "cell_highest_mv", "cell_lowest_mv", "cell_difference_mv", "current_ma"})
        partial.remove(QLatin1String(key));
    for (const MqttMessage &m : DiscoveryConfigs(topics, partial)) {
        EXPECT_FALSE(m.topic.contains("_cell_")) << m.topic.toStdString();
        EXPECT_FALSE(m.topic.contains("_current/") || m.topic.contains("_power/")) << m.topic.toStdString();
    }
}
