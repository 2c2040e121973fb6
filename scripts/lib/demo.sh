# shellcheck shell=bash
# The demo that scripts/run and scripts/screenshot show: a private server on port 3052 with a
# small database, a backup folder the server can write, and a settings file beside the program
# that points at both, so that the backup button works right away. Sourced after common.sh.

DEMO_ROOT=/var/tmp/dbbackup-demo
DEMO_PORT=${DBBACKUP_DEMO_PORT:-3052}
DEMO_DATABASE=$DEMO_ROOT/data/DEMO.GDB
DEMO_BACKUPS=$DEMO_ROOT/backups
demo_started_server=

# The password the program offers at start (a build setting), so that the demo needs no typing.
demo_password() {
    local cached
    cached=$(sed -n 's/^DBBACKUP_DEFAULT_PASSWORD:STRING=//p' "$DBBACKUP_BUILD_DIR/CMakeCache.txt" 2>/dev/null)
    echo "${cached:-$DBBACKUP_DEFAULT_PASSWORD}"
}

demo_start_server() {
    if "$DBBACKUP_SCRIPTS/fbserver" status "$DEMO_ROOT"; then
        "$DBBACKUP_SCRIPTS/fbserver" start "$DEMO_ROOT" --port "$DEMO_PORT"
    else
        "$DBBACKUP_SCRIPTS/fbserver" start "$DEMO_ROOT" --port "$DEMO_PORT" --password "$(demo_password)"
        demo_started_server=1
    fi
}

# Leaves a server alone that was running before this script, another window may be using it.
demo_stop_server() {
    if [ -n "$demo_started_server" ]; then
        "$DBBACKUP_SCRIPTS/fbserver" stop "$DEMO_ROOT"
        demo_started_server=
    fi
}

demo_create_database() {
    [ -f "$DEMO_DATABASE" ] && return
    note "creating the demo database $DEMO_DATABASE"
    (
        eval "$("$DBBACKUP_SCRIPTS/fbserver" env "$DEMO_ROOT")"
        ISC_USER=$DBBACKUP_TEST_USER ISC_PASSWORD=$DBBACKUP_TEST_PASSWORD isql-fb -q -bail -ch UTF8 <<SQL
create database '$DBBACKUP_TEST_SERVER:$DEMO_DATABASE' default character set WIN1251;

create table customers (
    id integer not null primary key,
    name varchar(60) not null,
    city varchar(40),
    registered date);
create table products (
    id integer not null primary key,
    title varchar(60) not null,
    price numeric(10, 2) not null);
create table orders (
    id integer not null primary key,
    customer_id integer not null references customers (id),
    ordered date not null,
    status varchar(12) not null);
create table order_lines (
    order_id integer not null references orders (id),
    line_no integer not null,
    product_id integer not null references products (id),
    quantity integer not null,
    primary key (order_id, line_no));

create index customers_name on customers (name);
create index customers_city on customers (city);
create index orders_ordered on orders (ordered);
create index orders_status on orders (status);
create descending index products_price on products (price);

insert into customers values (1, 'ООО «Ромашка»', 'Москва', '2019-03-12');
insert into customers values (2, 'ИП Петров А. В.', 'Тверь', '2020-07-01');
insert into customers values (3, 'АО «Северсталь-Сервис»', 'Череповец', '2018-11-23');
insert into customers values (4, 'ООО «Вектор»', 'Казань', '2021-02-15');
insert into customers values (5, 'Кафе «У моста»', 'Санкт-Петербург', '2022-05-30');
insert into customers values (6, 'ЗАО «ТехноПром»', 'Екатеринбург', '2017-09-04');

insert into products values (1, 'Бумага А4, пачка', 350.00);
insert into products values (2, 'Картридж лазерный', 2890.00);
insert into products values (3, 'Папка-регистратор', 189.50);
insert into products values (4, 'Ручка шариковая, 50 шт.', 640.00);
insert into products values (5, 'Степлер', 415.00);
insert into products values (6, 'Калькулятор настольный', 1250.00);

set term ^ ;
execute block as
    declare order_id integer = 1;
    declare line_no integer;
begin
    while (order_id <= 400) do begin
        insert into orders values (:order_id, mod(:order_id, 6) + 1,
            dateadd(-mod(:order_id * 7, 730) day to date '2024-12-31'),
            case mod(:order_id, 3) when 0 then 'NEW' when 1 then 'PAID' else 'SHIPPED' end);
        line_no = 1;
        while (line_no <= mod(:order_id, 4) + 1) do begin
            insert into order_lines values (:order_id, :line_no, mod(:order_id + :line_no, 6) + 1,
                mod(:order_id * :line_no, 9) + 1);
            line_no = line_no + 1;
        end
        order_id = order_id + 1;
    end
end^
set term ; ^
commit;
SQL
    )
}

# A settings file is the user's once it exists: only a missing one is written.
demo_write_settings() {
    local program_dir=$1
    local settings=$program_dir/setings.ini
    [ -e "$settings" ] && return
    note "writing $settings"
    printf '%s\r\n' "localhost/$DEMO_PORT" "$DEMO_DATABASE" "22:00:00" "12:00:00" "IN" "$DEMO_BACKUPS/" >"$settings"
}

demo_prepare() {
    local program_dir=$1
    demo_start_server
    as_root install -d -m 0777 -o firebird -g firebird "$DEMO_BACKUPS"
    demo_create_database
    demo_write_settings "$program_dir"
}
