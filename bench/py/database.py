"""The database the benchmark works on: three tables of customers, orders and order lines, grown
in chunks until the file reaches the asked size, with plain user indexes only (an index that
backs a constraint cannot be switched off, and the index switch would refuse the whole step)."""

import os
import subprocess

SCHEMA = """
create table customers (id integer not null, name varchar(60), city varchar(30),
    created timestamp, balance numeric(15,2));
create table orders (id integer not null, customer_id integer, order_date date,
    amount numeric(15,2), status char(1), note varchar(80));
create table order_lines (id integer not null, order_id integer, product_id integer,
    qty integer, price numeric(15,2));
create unique index customers_id on customers(id);
create index customers_name on customers(name);
create index customers_city on customers(city);
create unique index orders_id on orders(id);
create index orders_customer on orders(customer_id);
create index orders_date on orders(order_date);
create index order_lines_order on order_lines(order_id);
create index order_lines_product on order_lines(product_id);
commit;
"""

# Each customer has 3 orders of 4 lines: 16 rows.
CHUNK = """
set term ^;
execute block as
declare c integer; declare o integer; declare l integer; declare base integer;
begin
  select coalesce(max(id), 0) from customers into :base;
  c = base + 1;
  while (c <= base + %(customers)d) do begin
    insert into customers values (:c, 'Customer ' || :c || ' ' || lpad('', mod(:c, 23), 'x'),
        'City ' || mod(:c * 7919, 997), dateadd(mod(:c, 3650) day to timestamp '2010-01-01 08:00:00'),
        mod(:c * 31, 100000) / 100.0);
    o = 0;
    while (o < 3) do begin
      insert into orders values (:c * 3 + :o, :c, dateadd(mod(:c * 13 + :o, 4000) day to date '2012-01-01'),
          mod(:c * 17 + :o, 50000) / 10.0, substring('NPSC' from mod(:c + :o, 4) + 1 for 1),
          'order note ' || :c || '/' || :o);
      l = 0;
      while (l < 4) do begin
        insert into order_lines values ((:c * 3 + :o) * 4 + :l, :c * 3 + :o,
            mod(:c * 101 + :l * 37, 25000), mod(:c + :l, 9) + 1, mod(:c * 7 + :l, 10000) / 100.0);
        l = l + 1;
      end
      o = o + 1;
    end
    c = c + 1;
  end
end^
set term ;^
commit;
"""

# About 690 customers (11,000 rows) per MB of database file here.
CUSTOMERS_PER_MB = 690
MAX_CHUNK = 20000


def isql(server, database, script, env, extra=()):
    result = subprocess.run(["isql-fb", "-q", "-b", *extra, "%s:%s" % (server, database)],
                            input=script, env=env, capture_output=True, text=True)
    if result.returncode != 0 or "Statement failed" in result.stderr:
        raise RuntimeError("isql failed on %s:\n%s%s" % (database, result.stdout, result.stderr))
    return result.stdout


def create(server, path, size_mb, env, progress):
    """Makes the database unless a finished one of this size is there already."""
    marker = path + ".complete"
    if os.path.exists(path) and os.path.exists(marker):
        progress("database %s is there already (%.0f MB)" % (path, os.path.getsize(path) / 2**20))
        return
    for stale in (path, marker):
        if os.path.exists(stale):
            os.remove(stale)
    subprocess.run(["isql-fb", "-q", "-b"], env=env, check=True, capture_output=True, text=True,
                   input="create database '%s:%s' page_size 8192 default character set win1251;\n"
                         % (server, path))
    isql(server, path, SCHEMA, env)
    # Loading goes faster without a flush at every commit; the database is put back to forced
    # writes, as a real one is, before it is measured.
    subprocess.run(["gfix", "-w", "async", "%s:%s" % (server, path)], env=env, check=True)
    chunk = max(1000, min(MAX_CHUNK, size_mb * CUSTOMERS_PER_MB // 4))
    while os.path.getsize(path) < size_mb * 2**20:
        isql(server, path, CHUNK % {"customers": chunk}, env)
        progress("  database at %.0f MB" % (os.path.getsize(path) / 2**20))
    subprocess.run(["gfix", "-w", "sync", "%s:%s" % (server, path)], env=env, check=True)
    with open(marker, "w") as done:
        done.write("%d\n" % size_mb)


def row_count(server, path, env):
    out = isql(server, path, "set heading off;\nselect (select count(*) from customers) + "
                             "(select count(*) from orders) + (select count(*) from order_lines) "
                             "from rdb$database;\n", env)
    return int(out.split()[0])


def user_indexes(server, path, env):
    out = isql(server, path, "set heading off;\nselect rdb$index_name from rdb$indices where "
                             "rdb$index_name not starting with 'RDB$' order by rdb$index_name;\n", env)
    return out.split()


def inactive_indexes(server, path, env):
    out = isql(server, path, "set heading off;\nselect rdb$index_name from rdb$indices where "
                             "rdb$index_name not starting with 'RDB$' and rdb$index_inactive = 1;\n", env)
    return out.split()


def index_switch_script(indexes):
    """What the index switch runs, as an isql script: the statements of each step in one
    transaction, committed at its end."""
    lines = ["set autoddl off;"]
    for state in ("INACTIVE", "ACTIVE"):
        lines += ["alter index %s %s;" % (name, state) for name in indexes]
        lines.append("commit;")
    return "\n".join(lines) + "\n"
