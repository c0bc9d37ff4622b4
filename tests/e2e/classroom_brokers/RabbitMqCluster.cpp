#include "tests/e2e/classroom_brokers/RabbitMqCluster.h"

#include <sstream>

#include "platform/core/Error.h"
#include "platform/testing/FileContent.h"

namespace classroom_e2e {
namespace {

using platform::testing::readFile;

// The example's settings: every line that is not a comment.
std::string exampleSettings() {
    std::istringstream lines(readFile(CLASSROOM_RABBITMQ_EXAMPLE));
    std::string kept, line;
    while (std::getline(lines, line))
        if (!line.empty() && line[0] != '#') kept += line + "\n";
    return kept;
}

// The words of a shell command line, with double quotes taken off.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> result;
    std::string word;
    bool quoted = false, inWord = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted, inWord = true;
        else if (c == ' ' && !quoted) {
            if (inWord) result.push_back(word);
            word.clear();
            inWord = false;
        } else word += c, inWord = true;
    }
    if (inWord) result.push_back(word);
    return result;
}

// The account with the rights the example gives its user.
platform::testing::RabbitAccount exampleRights(const platform::testing::BrokerAccount& login) {
    platform::testing::RabbitAccount account{login};
    bool permissions = false, topics = false;
    std::istringstream lines(readFile(CLASSROOM_RABBITMQ_RIGHTS_EXAMPLE));
    for (std::string line; std::getline(lines, line);) {
        const auto w = words(line);
        // rabbitmqctl set_permissions -p / USER CONFIGURE WRITE READ
        if (w.size() == 8 && w[1] == "set_permissions" && w[4] == login.user) {
            account.configure = w[5], account.write = w[6], account.read = w[7];
            permissions = true;
        }
        // rabbitmqctl set_topic_permissions -p / USER EXCHANGE WRITE READ
        if (w.size() == 8 && w[1] == "set_topic_permissions" && w[4] == login.user && w[5] == "amq.topic") {
            account.writeTopics = w[6], account.readTopics = w[7];
            topics = true;
        }
    }
    if (!permissions || !topics) throw platform::Error("the rights example has no rights for " + login.user);
    return account;
}

}  // namespace

RabbitMqCluster::RabbitMqCluster(const ClassroomAccounts& accounts)
    : cluster_({exampleRights(accounts.teacher), exampleRights(accounts.student)}, exampleSettings()) {}

std::string RabbitMqCluster::logText() const {
    std::string text;
    for (std::size_t n = 0; n < cluster_.size(); ++n)
        text += cluster_.node(n).nodeName() + ":\n" + lastPart(cluster_.node(n).logText(), 12000);
    return text;
}

}  // namespace classroom_e2e
