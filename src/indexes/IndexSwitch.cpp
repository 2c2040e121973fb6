#include "indexes/IndexSwitch.h"

#include "common/DatabasePath.h"
#include "common/ServerText.h"
#include "firebird/Error.h"
#include "firebird/ParameterBlocks.h"
#include "firebird/Sessions.h"
#include "firebird/SqlConnection.h"
#include "indexes/IndexView.h"

#include <string>
#include <vector>

namespace {

// Run in dialect 1, where the double-quoted RDB$ is a string constant: every index whose name
// does not begin with RDB$, that is the user's and not the server's own. Each row is one
// statement, the name padded with blanks to the column's width.
const char* const kDeactivationListing =
    R"sql(SELECT 'alter index '|| RDB$INDEX_NAME ||' INACTIVE;' FROM RDB$INDICES WHERE NOT (RDB$INDEX_NAME STARTING WITH "RDB$");)sql";
const char* const kActivationListing =
    R"sql(SELECT 'alter index '|| RDB$INDEX_NAME ||' ACTIVE;' FROM RDB$INDICES WHERE NOT (RDB$INDEX_NAME STARTING WITH "RDB$");)sql";

const int kSqlDialect = 1;

} // namespace

IndexSwitch::IndexSwitch(fb::SqlConnection& connection, IndexView& view)
    : m_connection(connection)
    , m_view(view)
{
}

void IndexSwitch::run(const Connection& connection)
{
    const QString connectionString =
        databaseConnectionString(connection.server, connection.database);
    std::vector<std::string> paramLines = credentialLines(connection.login, connection.password);
    paramLines.push_back("lc_ctype=WIN1251");
    m_connection.connect(toServerBytes(connectionString), paramLines, kSqlDialect);

    // A failure that escapes a step closes the connection on its way out, or the next run would
    // be refused at its connect until the program restarts; the failure is the one reported.
    fb::SqlSession session(m_connection);
    if (m_view.askWarning(QStringLiteral("Деактивировать Индексы ?")))
        runStep(kDeactivationListing, QStringLiteral("Индексы отключены "));
    if (m_view.askWarning(QStringLiteral("Активировать Индексы ?")))
        runStep(kActivationListing, QStringLiteral("Индексы включены "));
    session.end();
}

void IndexSwitch::runStep(const char* listing, const QString& successText)
{
    if (!m_connection.transactionActive())
        m_connection.startTransaction(
            fb::blocks::transactionBlock({"write", "nowait", "concurrency"}));
    const std::string listingText = toServerBytes(QString::fromLatin1(listing));

    // The statements of one step succeed or fail together: the server goes on after refusing one,
    // so only the rollback keeps the others from taking effect. A refused rollback escapes.
    try {
        for (const std::string& statement : m_connection.selectTexts(listingText))
            m_connection.execute(statement);
        m_connection.commit();
        m_view.message(successText);
    } catch (const fb::Error&) {
        m_connection.rollback();
        m_view.message(QStringLiteral("ошибка запроса индексов "));
    }
}
