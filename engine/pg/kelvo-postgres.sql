-- The T-SQL runtime on PostgreSQL 15: what statements translated from T-SQL call, with SQL
-- Server's answers and error numbers ("Msg <number>: <text>" in the message). The Qt driver of
-- the engine installs it into a database on its first connection (and again when its version
-- changes); an administrator may run it by hand with psql as the database's owner.
-- Datetimes travel as canonical texts 'YYYY-MM-DD HH:MM:SS.mmm', as on the embedded engine.

-- Names and texts compare without regard to case or width, accents count, and Chinese sorts by
-- its pinyin (as in SQL Server's Chinese_PRC collations). Blanks count as characters here: SQL
-- Server ignores trailing blanks only, so the statements compare and key texts without them
-- (rtrim), which an ignorable blank would get wrong inside a text ('a b' = 'ab').
DO $$
DECLARE
    wanted constant text := 'zh-u-ks-level2';
    here constant oid := (SELECT oid FROM pg_namespace WHERE nspname = current_schema());
    previous oid;
    item record;
    keys text;
    pending text[] := '{}';
    statement text;
BEGIN
    SELECT c.oid INTO previous FROM pg_collation c
    WHERE c.collname = 'tsql' AND c.collnamespace = here;
    IF previous IS NULL THEN
        CREATE COLLATION tsql (provider = icu, locale = 'zh-u-ks-level2', deterministic = false);
        RETURN;
    END IF;
    IF (SELECT coalesce(to_jsonb(c) ->> 'colliculocale', to_jsonb(c) ->> 'colllocale')
        FROM pg_collation c WHERE c.oid = previous) = wanted THEN
        RETURN;
    END IF;
    -- A database made with an earlier definition: its columns, keys and indexes move to this
    -- one with their data; keys and indexes over text take the texts without trailing blanks.
    ALTER COLLATION tsql RENAME TO tsql_previous;
    CREATE COLLATION tsql (provider = icu, locale = 'zh-u-ks-level2', deterministic = false);
    FOR item IN
        SELECT i.indexrelid, i.indrelid, i.indisunique, i.indisprimary, i.indkey, i.indoption,
               con.conname, ic.relname AS indexname
        FROM pg_index i
        JOIN pg_class ic ON ic.oid = i.indexrelid
        LEFT JOIN pg_constraint con ON con.conindid = i.indexrelid AND con.contype IN ('p', 'u')
        WHERE ic.relnamespace = here AND 0 <> ALL (i.indkey::int2[])
          AND EXISTS (SELECT 1 FROM pg_attribute a
                      WHERE a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey::int2[])
                        AND a.attcollation = previous)
    LOOP
        SELECT string_agg(CASE WHEN a.attcollation = previous
                               THEN 'rtrim(' || quote_ident(a.attname) || ')'
                               ELSE quote_ident(a.attname) END
                          || CASE WHEN (item.indoption::int2[])[k.n - 1] & 1 = 1 THEN ' DESC'
                                  ELSE '' END, ', ' ORDER BY k.n)
        INTO keys
        FROM unnest(item.indkey::int2[]) WITH ORDINALITY AS k(attnum, n)
        JOIN pg_attribute a ON a.attrelid = item.indrelid AND a.attnum = k.attnum;
        IF item.conname IS NOT NULL THEN
            EXECUTE format('ALTER TABLE %s DROP CONSTRAINT %I', item.indrelid::regclass,
                           item.conname);
        ELSE
            EXECUTE format('DROP INDEX %s', item.indexrelid::regclass);
        END IF;
        pending := pending || format('CREATE %sINDEX %I ON %s (%s)',
                                     CASE WHEN item.indisunique THEN 'UNIQUE ' ELSE '' END,
                                     item.indexname, item.indrelid::regclass, keys);
    END LOOP;
    FOR item IN
        SELECT a.attrelid, a.attname FROM pg_attribute a JOIN pg_class t ON t.oid = a.attrelid
        WHERE a.attcollation = previous AND t.relnamespace = here AND t.relkind = 'r'
          AND NOT a.attisdropped
    LOOP
        EXECUTE format('ALTER TABLE %s ALTER COLUMN %I TYPE text COLLATE tsql',
                       item.attrelid::regclass, item.attname);
    END LOOP;
    FOREACH statement IN ARRAY pending LOOP
        EXECUTE statement;
    END LOOP;
    -- Checks that name the collation compare as before until they are written again.
    FOR item IN
        SELECT con.oid, con.conrelid, con.conname FROM pg_depend d
        JOIN pg_constraint con ON con.oid = d.objid
        WHERE d.classid = 'pg_constraint'::regclass AND d.refobjid = previous
          AND con.contype = 'c'
    LOOP
        statement := replace(pg_get_constraintdef(item.oid), 'tsql_previous', 'tsql');
        EXECUTE format('ALTER TABLE %s DROP CONSTRAINT %I', item.conrelid::regclass,
                       item.conname);
        EXECUTE format('ALTER TABLE %s ADD CONSTRAINT %I %s NOT VALID', item.conrelid::regclass,
                       item.conname, statement);
    END LOOP;
    BEGIN
        DROP COLLATION tsql_previous;
    EXCEPTION WHEN dependent_objects_still_exist THEN
        NULL;
    END;
END $$;
DO $$ BEGIN
    CREATE COLLATION tsqldate FROM "C";
EXCEPTION WHEN duplicate_object THEN NULL; END $$;

CREATE TABLE IF NOT EXISTS kelvo_pinyin (code integer PRIMARY KEY, letter "char" NOT NULL);

CREATE OR REPLACE FUNCTION tsql_fail(number integer, message text) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RAISE EXCEPTION USING MESSAGE = 'Msg ' || number || ': ' || message, ERRCODE = 'P0001';
END $$;

CREATE OR REPLACE FUNCTION ifnull(a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(a, b) $$;

CREATE OR REPLACE FUNCTION last_insert_rowid() RETURNS bigint LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    RETURN lastval();
EXCEPTION WHEN object_not_in_prerequisite_state THEN
    RETURN NULL;
END $$;

CREATE OR REPLACE FUNCTION unicode(t text) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT CASE WHEN t = '' THEN NULL ELSE ascii(t) END $$;

-- The server's clock: the session setting kelvo.now ('YYYY-MM-DD HH:MM:SS.mmm') stops it.
CREATE OR REPLACE FUNCTION tsql_getdate() RETURNS text LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('kelvo.now', true), ''),
                    to_char(clock_timestamp()::timestamp(3), 'YYYY-MM-DD HH24:MI:SS.MS'))
$$;

CREATE OR REPLACE FUNCTION tsql_canonical(ts timestamp) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT to_char(ts, 'YYYY-MM-DD HH24:MI:SS.MS') $$;

-- Text to datetime as SQL Server reads it: ISO dates with or without separators, an optional
-- time; numbers count days from 1900-01-01. 241 for what is not a date, 242 out of range.
CREATE OR REPLACE FUNCTION tsql_text_to_timestamp(t text, style integer) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    s text COLLATE "C" := btrim(t);
    m text[];
    d date;
    result timestamp;
BEGIN
    IF s ~ '^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}$' THEN
        RETURN s::timestamp;
    END IF;
    IF s = '' THEN
        RETURN timestamp '1900-01-01';
    END IF;
    m := regexp_match(s, '^(\d{4})([-/.]?)(\d{1,2})\2(\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.:](\d{1,3}))?)?\s*([AaPp][Mm])?)?$');
    IF m IS NULL OR (m[2] = '' AND (length(m[3]) <> 2 OR length(m[4]) <> 2)) THEN
        m := regexp_match(s, '^(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$');
        IF m IS NULL THEN
            PERFORM tsql_fail(241, 'Conversion failed when converting date and/or time from character string.');
        END IF;
        m := ARRAY[m[3], '/', m[1], m[2], m[4], m[5], m[6], NULL, NULL];
    END IF;
    BEGIN
        d := make_date(m[1]::int, m[3]::int, m[4]::int);
        result := d + make_interval(hours => coalesce(m[5], '0')::int
                                          + CASE WHEN lower(m[9]) = 'pm' AND m[5]::int < 12 THEN 12
                                                 WHEN lower(m[9]) = 'am' AND m[5]::int = 12 THEN -12
                                                 ELSE 0 END,
                                    mins => coalesce(m[6], '0')::int,
                                    secs => coalesce(m[7], '0')::int
                                            + coalesce(rpad(m[8], 3, '0'), '0')::int / 1000.0);
    EXCEPTION WHEN others THEN
        PERFORM tsql_fail(242, 'The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.');
    END;
    IF coalesce(m[5], '0')::int > 23 OR coalesce(m[6], '0')::int > 59 OR coalesce(m[7], '0')::int > 59 THEN
        PERFORM tsql_fail(242, 'The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.');
    END IF;
    IF result < timestamp '1753-01-01' OR result >= timestamp '10000-01-01' THEN
        PERFORM tsql_fail(242, 'The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.');
    END IF;
    RETURN result;
END $$;

-- SQL Server keeps datetimes to 1/300 s; smalldatetime to the minute.
CREATE OR REPLACE FUNCTION tsql_to_datetime_v(v anyelement, style integer, small integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    ts timestamp;
    ms numeric;
BEGIN
    IF v IS NULL THEN
        RETURN NULL;
    END IF;
    IF pg_typeof(v) IN ('bigint'::regtype, 'integer'::regtype, 'numeric'::regtype,
                        'double precision'::regtype, 'smallint'::regtype) THEN
        ts := timestamp '1900-01-01' + (v::text::numeric * interval '1 day');
    ELSE
        ts := tsql_text_to_timestamp(v::text, style);
    END IF;
    -- A smalldatetime rounds the datetime's ticks: 29.999 s is 30.000 s and rounds up.
    ms := extract(milliseconds FROM ts) - floor(extract(seconds FROM ts)) * 1000;
    ts := date_trunc('second', ts) + round(round(ms * 0.3) / 0.3) * interval '1 millisecond';
    IF small = 1 THEN
        ts := date_trunc('minute', ts + interval '30 seconds');
    END IF;
    RETURN tsql_canonical(ts);
END $$;

CREATE OR REPLACE FUNCTION tsql_ts(v text) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT tsql_text_to_timestamp(v, -1) $$;

CREATE OR REPLACE FUNCTION tsql_unit(part text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT CASE lower(part)
        WHEN 'yy' THEN 'year' WHEN 'yyyy' THEN 'year' WHEN 'year' THEN 'year'
        WHEN 'qq' THEN 'quarter' WHEN 'q' THEN 'quarter' WHEN 'quarter' THEN 'quarter'
        WHEN 'mm' THEN 'month' WHEN 'm' THEN 'month' WHEN 'month' THEN 'month'
        WHEN 'dy' THEN 'dayofyear' WHEN 'y' THEN 'dayofyear' WHEN 'dayofyear' THEN 'dayofyear'
        WHEN 'dd' THEN 'day' WHEN 'd' THEN 'day' WHEN 'day' THEN 'day'
        WHEN 'wk' THEN 'week' WHEN 'ww' THEN 'week' WHEN 'week' THEN 'week'
        WHEN 'dw' THEN 'weekday' WHEN 'weekday' THEN 'weekday'
        WHEN 'hh' THEN 'hour' WHEN 'hour' THEN 'hour'
        WHEN 'mi' THEN 'minute' WHEN 'n' THEN 'minute' WHEN 'minute' THEN 'minute'
        WHEN 'ss' THEN 'second' WHEN 's' THEN 'second' WHEN 'second' THEN 'second'
        WHEN 'ms' THEN 'millisecond' WHEN 'millisecond' THEN 'millisecond'
        ELSE lower(part) END
$$;

-- Boundaries crossed between two datetimes, as SQL Server counts them.
CREATE OR REPLACE FUNCTION tsql_datediff(part text, a text, b text) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    x timestamp;
    y timestamp;
    n numeric;
BEGIN
    IF a IS NULL OR b IS NULL THEN
        RETURN NULL;
    END IF;
    x := tsql_ts(a);
    y := tsql_ts(b);
    CASE tsql_unit(part)
    WHEN 'day', 'dayofyear', 'weekday' THEN n := y::date - x::date;
    WHEN 'year' THEN n := extract(year FROM y) - extract(year FROM x);
    WHEN 'quarter' THEN n := (extract(year FROM y) * 4 + extract(quarter FROM y)) - (extract(year FROM x) * 4 + extract(quarter FROM x));
    WHEN 'month' THEN n := (extract(year FROM y) * 12 + extract(month FROM y)) - (extract(year FROM x) * 12 + extract(month FROM x));
    WHEN 'week' THEN n := ((y::date - extract(dow FROM y)::int) - (x::date - extract(dow FROM x)::int)) / 7;
    WHEN 'hour' THEN n := (y::date - x::date) * 24 + extract(hour FROM y) - extract(hour FROM x);
    WHEN 'minute' THEN n := ((y::date - x::date) * 24 + extract(hour FROM y) - extract(hour FROM x)) * 60 + extract(minute FROM y) - extract(minute FROM x);
    WHEN 'second' THEN n := extract(epoch FROM date_trunc('second', y)) - extract(epoch FROM date_trunc('second', x));
    WHEN 'millisecond' THEN n := round(extract(epoch FROM y - x) * 1000);
    ELSE PERFORM tsql_fail(155, '''' || part || ''' is not a recognized datediff option.');
    END CASE;
    IF n > 2147483647 OR n < -2147483648 THEN
        PERFORM tsql_fail(535, 'The datediff function resulted in an overflow. The number of dateparts separating two date/time instances is too large. Try to use datediff with a less precise datepart.');
    END IF;
    RETURN n;
END $$;

CREATE OR REPLACE FUNCTION tsql_dateadd_v(part text, n anyelement, d text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    x timestamp;
    k bigint;
    r timestamp;
BEGIN
    IF n IS NULL OR d IS NULL THEN
        RETURN NULL;
    END IF;
    x := tsql_ts(d);
    k := trunc(n::text::numeric);
    BEGIN
        CASE tsql_unit(part)
        WHEN 'day', 'dayofyear', 'weekday' THEN r := x + k * interval '1 day';
        WHEN 'year' THEN r := x + k * interval '1 year';
        WHEN 'quarter' THEN r := x + k * interval '3 months';
        WHEN 'month' THEN r := x + k * interval '1 month';
        WHEN 'week' THEN r := x + k * interval '7 days';
        WHEN 'hour' THEN r := x + k * interval '1 hour';
        WHEN 'minute' THEN r := x + k * interval '1 minute';
        WHEN 'second' THEN r := x + k * interval '1 second';
        WHEN 'millisecond' THEN r := x + k * interval '1 millisecond';
        ELSE PERFORM tsql_fail(155, '''' || part || ''' is not a recognized dateadd option.');
        END CASE;
    EXCEPTION WHEN datetime_field_overflow OR numeric_value_out_of_range THEN
        r := NULL;
    END;
    IF r IS NULL OR r < timestamp '1753-01-01' OR r >= timestamp '10000-01-01' THEN
        PERFORM tsql_fail(517, 'Adding a value to a ''datetime'' column caused an overflow.');
    END IF;
    RETURN tsql_canonical(r);
END $$;

CREATE OR REPLACE FUNCTION tsql_datepart(part text, d text) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    x timestamp;
BEGIN
    IF d IS NULL THEN
        RETURN NULL;
    END IF;
    x := tsql_ts(d);
    CASE tsql_unit(part)
    WHEN 'year' THEN RETURN extract(year FROM x);
    WHEN 'quarter' THEN RETURN extract(quarter FROM x);
    WHEN 'month' THEN RETURN extract(month FROM x);
    WHEN 'dayofyear' THEN RETURN extract(doy FROM x);
    WHEN 'day' THEN RETURN extract(day FROM x);
    WHEN 'week' THEN RETURN (extract(doy FROM x)::int + extract(dow FROM date_trunc('year', x))::int - 1) / 7 + 1;
    WHEN 'weekday' THEN RETURN extract(dow FROM x) + 1;
    WHEN 'hour' THEN RETURN extract(hour FROM x);
    WHEN 'minute' THEN RETURN extract(minute FROM x);
    WHEN 'second' THEN RETURN floor(extract(second FROM x));
    WHEN 'millisecond' THEN RETURN extract(milliseconds FROM x)::bigint % 1000;
    ELSE PERFORM tsql_fail(155, '''' || part || ''' is not a recognized datepart option.');
    END CASE;
    RETURN NULL;
END $$;

-- Length of a text as SQL Server counts it: characters for Unicode types, code-page bytes
-- (GB18030 here) for the others.
CREATE OR REPLACE FUNCTION tsql_text_length(t text, is_unicode boolean) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT CASE WHEN is_unicode THEN char_length(t) ELSE octet_length(convert_to(t, 'GB18030')) END
$$;

-- The first characters of a text that fit in n code-page bytes, never half a character.
CREATE OR REPLACE FUNCTION tsql_cut(t text, n integer, is_unicode boolean) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    k integer;
BEGIN
    IF is_unicode THEN
        RETURN left(t, n);
    END IF;
    -- Not by its UTF-8 length: a letter such as ë takes two bytes there and four in GB18030.
    IF tsql_text_length(t, false) <= n THEN
        RETURN t;
    END IF;
    k := least(char_length(t), n);
    WHILE k > 0 AND tsql_text_length(left(t, k), false) > n LOOP
        k := k - 1;
    END LOOP;
    RETURN left(t, k);
END $$;

-- A value as a column of a character type stores it: 8152 when it does not fit (trailing
-- blanks beyond the length are dropped), char(n) padded to n. flags: 1 fixed, 2 Unicode.
CREATE OR REPLACE FUNCTION tsql_store_text_v(v anyelement, len integer, flags integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    t text;
    u boolean := (flags & 2) <> 0;
    n integer;
BEGIN
    IF v IS NULL THEN
        RETURN NULL;
    END IF;
    t := v::text;
    n := tsql_text_length(t, u);
    IF n > len THEN
        IF rtrim(substr(t, char_length(tsql_cut(t, len, u)) + 1), ' ') <> '' THEN
            PERFORM tsql_fail(8152, 'String or binary data would be truncated.');
        END IF;
        t := tsql_cut(t, len, u);
        n := tsql_text_length(t, u);
    END IF;
    IF (flags & 1) <> 0 AND n < len THEN
        t := t || repeat(' ', len - n);
    END IF;
    RETURN t;
END $$;

CREATE OR REPLACE FUNCTION tsql_type_name(bits integer) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT CASE bits WHEN 64 THEN 'bigint' WHEN 32 THEN 'int' WHEN 16 THEN 'smallint' ELSE 'tinyint' END
$$;

-- A value out of an integer type's range: 8115. It takes the value so that PostgreSQL does not
-- work it out in advance for a branch no row takes.
CREATE OR REPLACE FUNCTION tsql_int_overflow(n numeric, bits integer) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    PERFORM tsql_fail(8115, 'Arithmetic overflow error converting expression to data type ' || tsql_type_name(bits) || '.');
    RETURN n;
END $$;

-- Plain SQL, so that PostgreSQL writes it into the statement instead of calling it per row.
CREATE OR REPLACE FUNCTION tsql_check_int(n numeric, bits integer) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN (bits = 64 AND (n > 9223372036854775807 OR n < -9223372036854775808))
                  OR (bits = 32 AND (n > 2147483647 OR n < -2147483648))
                  OR (bits = 16 AND (n > 32767 OR n < -32768))
                  OR (bits = 8 AND (n > 255 OR n < 0)) THEN tsql_int_overflow(n, bits)
                ELSE n::bigint END
$$;

-- Integer arithmetic stays within its type, as on SQL Server.
CREATE OR REPLACE FUNCTION tsql_to_int(v bigint, bits integer) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_check_int(v, bits) $$;
CREATE OR REPLACE FUNCTION tsql_to_int(v numeric, bits integer) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_check_int(trunc(v), bits) $$;
CREATE OR REPLACE FUNCTION tsql_to_int(v double precision, bits integer) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_check_int(trunc(v::numeric), bits) $$;

-- A text to an integer type: blanks around, an optional sign, digits; 245 otherwise.
CREATE OR REPLACE FUNCTION tsql_to_int(v text, bits integer, code integer) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    s text COLLATE "C";
BEGIN
    IF v IS NULL THEN
        RETURN NULL;
    END IF;
    s := btrim(v, E' \t\r\n');
    IF s = '' THEN
        RETURN 0;
    END IF;
    IF s !~ '^[-+]?\d+$' THEN
        PERFORM tsql_fail(245, 'Conversion failed when converting the '
            || (ARRAY['varchar', 'nvarchar', 'char', 'nchar'])[code + 1] || ' value ''' || v
            || ''' to data type ' || tsql_type_name(bits) || '.');
    END IF;
    RETURN tsql_check_int(s::numeric, bits);
END $$;

CREATE OR REPLACE FUNCTION tsql_to_int(v text, bits integer) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_int(v, bits, 0) $$;

CREATE OR REPLACE FUNCTION tsql_to_bit_v(v anyelement) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    s text COLLATE "C";
BEGIN
    IF v IS NULL THEN
        RETURN NULL;
    END IF;
    s := lower(btrim(v::text));
    IF s IN ('true') THEN RETURN 1; END IF;
    IF s IN ('false') THEN RETURN 0; END IF;
    IF s !~ '^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$' THEN
        PERFORM tsql_fail(245, 'Conversion failed when converting the varchar value ''' || v::text || ''' to data type bit.');
    END IF;
    RETURN CASE WHEN s::numeric <> 0 THEN 1 ELSE 0 END;
END $$;

CREATE OR REPLACE FUNCTION tsql_number(v anyelement, target text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    s text COLLATE "C";
BEGIN
    IF v IS NULL THEN
        RETURN NULL;
    END IF;
    s := btrim(v::text, E' \t\r\n');
    IF s = '' AND target IN ('money', 'float') THEN
        RETURN 0;
    END IF;
    IF s !~ '^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$' THEN
        IF target = 'float' THEN
            PERFORM tsql_fail(8114, 'Error converting data type varchar to float.');
        END IF;
        PERFORM tsql_fail(8114, 'Error converting data type varchar to ' || target || '.');
    END IF;
    RETURN s::numeric;
END $$;

-- source names what overflowed in the message when it is not the value's own type
-- ('expression' for a function's result).
CREATE OR REPLACE FUNCTION tsql_to_decimal_v(v anyelement, p integer, s integer, source text)
RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    n numeric := round(tsql_number(v, 'numeric'), s);
BEGIN
    IF n IS NOT NULL AND abs(n) >= 10::numeric ^ (p - s) THEN
        PERFORM tsql_fail(8115, 'Arithmetic overflow error converting ' ||
            coalesce(source, CASE WHEN pg_typeof(v) IN ('text'::regtype, 'unknown'::regtype)
                                  THEN 'varchar' ELSE 'numeric' END)
            || ' to data type numeric.');
    END IF;
    RETURN n;
END $$;
CREATE OR REPLACE FUNCTION tsql_to_decimal_v(v anyelement, p integer, s integer) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_decimal_v(v, p, s, NULL) $$;

CREATE OR REPLACE FUNCTION tsql_to_money_v(v anyelement) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    n numeric := round(tsql_number(v, 'money'), 4);
BEGIN
    IF n > 922337203685477.5807 OR n < -922337203685477.5808 THEN
        PERFORM tsql_fail(8115, 'Arithmetic overflow error converting ' ||
            CASE WHEN pg_typeof(v) IN ('text'::regtype, 'unknown'::regtype)
                 THEN 'varchar' ELSE 'numeric' END || ' to data type money.');
    END IF;
    RETURN n;
END $$;

CREATE OR REPLACE FUNCTION tsql_to_float_v(v anyelement) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_number(v, 'float')::double precision $$;

-- A number as SQL Server writes it in a character type.
CREATE OR REPLACE FUNCTION tsql_float_text(f double precision) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    t text;
BEGIN
    IF f = trunc(f) AND abs(f) < 1e6 THEN
        RETURN trunc(f)::bigint::text;
    END IF;
    IF abs(f) >= 1e-4 AND abs(f) < 1e6 THEN
        t := rtrim(rtrim(to_char(f::numeric, 'FM9999999990.999999'), '0'), '.');
        RETURN substr(t, 1, CASE WHEN f < 0 THEN 8 ELSE 7 END);
    END IF;
    t := to_char(f, 'FM9.99999EEEE');
    RETURN regexp_replace(regexp_replace(t, '\.?0*e', 'e'), 'e([-+])0*(\d)', 'e\1\2');
END $$;

-- CONVERT to a character type. src: 1 datetime, 2 money, 3 float, 4 integer, 5 text,
-- 100 + scale decimal. flags: 1 fixed, 2 Unicode. len -1 when not limited.
CREATE OR REPLACE FUNCTION tsql_to_char_v(v anyelement, len integer, style integer, src integer,
                                        flags integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    t text;
    x timestamp;
    m numeric;
    months text[] := ARRAY['Jan','Feb','Mar','Apr','May','Jun','Jul','Aug','Sep','Oct','Nov','Dec'];
    u boolean := (flags & 2) <> 0;
BEGIN
    IF v IS NULL THEN
        RETURN NULL;
    END IF;
    IF src = 1 THEN
        x := tsql_ts(v::text);
        t := CASE style
            WHEN 20 THEN to_char(x, 'YYYY-MM-DD HH24:MI:SS')
            WHEN 120 THEN to_char(x, 'YYYY-MM-DD HH24:MI:SS')
            WHEN 21 THEN to_char(x, 'YYYY-MM-DD HH24:MI:SS.MS')
            WHEN 25 THEN to_char(x, 'YYYY-MM-DD HH24:MI:SS.MS')
            WHEN 121 THEN to_char(x, 'YYYY-MM-DD HH24:MI:SS.MS')
            WHEN 23 THEN to_char(x, 'YYYY-MM-DD')
            WHEN 112 THEN to_char(x, 'YYYYMMDD')
            WHEN 12 THEN to_char(x, 'YYMMDD')
            WHEN 102 THEN to_char(x, 'YYYY.MM.DD')
            WHEN 2 THEN to_char(x, 'YY.MM.DD')
            WHEN 111 THEN to_char(x, 'YYYY/MM/DD')
            WHEN 11 THEN to_char(x, 'YY/MM/DD')
            WHEN 101 THEN to_char(x, 'MM/DD/YYYY')
            WHEN 1 THEN to_char(x, 'MM/DD/YY')
            WHEN 103 THEN to_char(x, 'DD/MM/YYYY')
            WHEN 3 THEN to_char(x, 'DD/MM/YY')
            WHEN 104 THEN to_char(x, 'DD.MM.YYYY')
            WHEN 4 THEN to_char(x, 'DD.MM.YY')
            WHEN 105 THEN to_char(x, 'DD-MM-YYYY')
            WHEN 5 THEN to_char(x, 'DD-MM-YY')
            WHEN 110 THEN to_char(x, 'MM-DD-YYYY')
            WHEN 10 THEN to_char(x, 'MM-DD-YY')
            WHEN 106 THEN to_char(x, 'DD Mon YYYY')
            WHEN 6 THEN to_char(x, 'DD Mon YY')
            WHEN 107 THEN to_char(x, 'Mon DD, YYYY')
            WHEN 7 THEN to_char(x, 'Mon DD, YY')
            WHEN 113 THEN to_char(x, 'DD Mon YYYY HH24:MI:SS:MS')
            WHEN 13 THEN to_char(x, 'DD Mon YYYY HH24:MI:SS:MS')
            WHEN 114 THEN to_char(x, 'HH24:MI:SS:MS')
            WHEN 14 THEN to_char(x, 'HH24:MI:SS:MS')
            WHEN 108 THEN to_char(x, 'HH24:MI:SS')
            WHEN 8 THEN to_char(x, 'HH24:MI:SS')
            -- ISO 8601 writes milliseconds only when there are any.
            WHEN 126 THEN to_char(x, CASE WHEN to_char(x, 'MS') = '000'
                                          THEN 'YYYY-MM-DD"T"HH24:MI:SS'
                                          ELSE 'YYYY-MM-DD"T"HH24:MI:SS.MS' END)
            ELSE NULL END;
        IF t IS NULL THEN
            IF style IN (-1, 0, 100, 9, 109) THEN
                t := months[extract(month FROM x)::int] || ' ' || lpad(extract(day FROM x)::text, 2)
                     || ' ' || extract(year FROM x)::text || ' '
                     || lpad((CASE WHEN extract(hour FROM x)::int % 12 = 0 THEN 12
                                   ELSE extract(hour FROM x)::int % 12 END)::text, 2)
                     || ':' || to_char(x, 'MI')
                     || CASE WHEN style IN (9, 109) THEN to_char(x, ':SS:MS') ELSE '' END
                     || CASE WHEN extract(hour FROM x) < 12 THEN 'AM' ELSE 'PM' END;
            ELSE
                PERFORM tsql_fail(281, style || ' is not a valid style number when converting from datetime to a character string.');
            END IF;
        END IF;
    ELSIF src = 2 THEN
        m := round(v::text::numeric, 2);
        t := CASE WHEN style = 1 THEN to_char(m, 'FM999,999,999,999,990.00')
                  ELSE to_char(m, 'FM999999999999990.00') END;
    ELSIF src = 3 THEN
        t := tsql_float_text(v::text::double precision);
    ELSIF src >= 100 THEN
        t := to_char(v::text::numeric, 'FM' || repeat('9', 37 - (src - 100)) || '0'
                     || CASE WHEN src > 100 THEN '.' || repeat('0', src - 100) ELSE '' END);
    ELSE
        t := v::text;
    END IF;
    IF len >= 0 AND tsql_text_length(t, u) > len THEN
        -- A number too long: '*' for char and varchar, an error for nchar and nvarchar.
        IF src = 4 AND u THEN
            PERFORM tsql_fail(8115, 'Arithmetic overflow error converting expression to data type '
                || CASE WHEN (flags & 1) <> 0 THEN 'nchar' ELSE 'nvarchar' END || '.');
        ELSIF src = 4 THEN
            RETURN '*';
        ELSIF src IN (2, 3) OR src >= 100 THEN
            PERFORM tsql_fail(8115, 'Arithmetic overflow error converting numeric to data type varchar.');
        END IF;
        t := tsql_cut(t, len, u);
    END IF;
    IF (flags & 1) <> 0 AND len > 0 AND tsql_text_length(t, u) < len THEN
        t := t || repeat(' ', len - tsql_text_length(t, u));
    END IF;
    RETURN t;
END $$;

CREATE OR REPLACE FUNCTION tsql_divide_by_zero() RETURNS void LANGUAGE sql IMMUTABLE AS $$
    SELECT tsql_fail(8134, 'Divide by zero error encountered.')
$$;

CREATE OR REPLACE FUNCTION tsql_add(a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$ SELECT a + b $$;
-- A text meeting an untyped value: + joins them, as for two texts.
CREATE OR REPLACE FUNCTION tsql_add(a text, b text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT a || b $$;
CREATE OR REPLACE FUNCTION tsql_sub(a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$ SELECT a - b $$;
CREATE OR REPLACE FUNCTION tsql_mul(a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$ SELECT a * b $$;
CREATE OR REPLACE FUNCTION tsql_div(a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF b = 0 THEN
        PERFORM tsql_divide_by_zero();
    END IF;
    RETURN a / b;
END $$;
CREATE OR REPLACE FUNCTION tsql_mod(a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF b = 0 THEN
        PERFORM tsql_divide_by_zero();
    END IF;
    RETURN a % b;
END $$;
CREATE OR REPLACE FUNCTION tsql_bitand(a bigint, b bigint) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT a & b $$;
CREATE OR REPLACE FUNCTION tsql_bitor(a bigint, b bigint) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT a | b $$;
CREATE OR REPLACE FUNCTION tsql_bitxor(a bigint, b bigint) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT a # b $$;

CREATE OR REPLACE FUNCTION tsql_substring_v(t anyelement, start bigint, len bigint) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF t IS NULL OR start IS NULL OR len IS NULL THEN
        RETURN NULL;
    END IF;
    IF len < 0 THEN
        PERFORM tsql_fail(537, 'Invalid length parameter passed to the substring function.');
    END IF;
    IF start < 1 THEN
        len := len + start - 1;
        start := 1;
    END IF;
    RETURN substr(t::text, start::int, greatest(len, 0)::int);
END $$;

CREATE OR REPLACE FUNCTION tsql_left_v(t anyelement, n bigint) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF n < 0 THEN
        PERFORM tsql_fail(536, 'Invalid length parameter passed to the left function.');
    END IF;
    RETURN left(t::text, n::int);
END $$;

CREATE OR REPLACE FUNCTION tsql_right_v(t anyelement, n bigint) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF n < 0 THEN
        PERFORM tsql_fail(536, 'Invalid length parameter passed to the right function.');
    END IF;
    RETURN right(t::text, n::int);
END $$;

CREATE OR REPLACE FUNCTION tsql_len_v(t anyelement) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT char_length(rtrim(t::text, ' '))::bigint $$;

CREATE OR REPLACE FUNCTION tsql_datalength_v(v anyelement, code integer) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN v IS NULL THEN NULL
                WHEN pg_typeof(v) = 'bytea'::regtype THEN octet_length(v::text::bytea)
                WHEN code = -2 THEN 2 * char_length(v::text)
                WHEN code = -1 THEN octet_length(convert_to(v::text, 'GB18030'))
                ELSE code END::bigint
$$;

CREATE OR REPLACE FUNCTION tsql_char(n bigint) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN n BETWEEN 0 AND 255 THEN chr(n::int) END $$;

CREATE OR REPLACE FUNCTION tsql_upper_v(t anyelement) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT upper(t::text) $$;
CREATE OR REPLACE FUNCTION tsql_lower_v(t anyelement) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT lower(t::text) $$;

-- REPLACE and CHARINDEX find their text without regard to case, as the collation compares.
CREATE OR REPLACE FUNCTION tsql_regex_quote(t text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT regexp_replace(t COLLATE "C", '([\\.^$|()\[\]{}*+?])', '\\\1', 'g') $$;

CREATE OR REPLACE FUNCTION tsql_replace(t text, f text, r text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN f = '' THEN t
                ELSE regexp_replace(t COLLATE "C", tsql_regex_quote(f), replace(r COLLATE "C", '\', '\\'), 'gi') END
$$;

-- The collation ignores width: full-width ASCII forms and the ideographic space read as their
-- ASCII characters (one character for one, so positions stay).
CREATE OR REPLACE FUNCTION tsql_narrow(t text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT translate(t, '！＂＃＄％＆＇（）＊＋，－．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ［＼］＾＿｀ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝～　',
                     '!"#$%&''()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~ ')
$$;

CREATE OR REPLACE FUNCTION tsql_charindex(f text, t text, start bigint DEFAULT 1) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN f IS NULL OR t IS NULL THEN NULL
                WHEN f = '' THEN 0
                ELSE coalesce(nullif(strpos(lower(tsql_narrow(substr(t, greatest(start, 1)::int))) COLLATE "C",
                                            lower(tsql_narrow(f))), 0)
                              + greatest(start, 1) - 1, 0) END
$$;

CREATE OR REPLACE FUNCTION tsql_replicate(t text, n bigint) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN n < 0 THEN NULL ELSE repeat(t, n::int) END $$;

CREATE OR REPLACE FUNCTION tsql_round(v anycompatible, n bigint, f bigint DEFAULT 0) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN f <> 0 THEN trunc(v::numeric, n::int) ELSE round(v::numeric, n::int) END
$$;
CREATE OR REPLACE FUNCTION tsql_floor(v anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$ SELECT floor(v::numeric) $$;
CREATE OR REPLACE FUNCTION tsql_ceiling(v anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$ SELECT ceiling(v::numeric) $$;

-- AVG of integers is an integer, truncated toward zero.
CREATE OR REPLACE FUNCTION tsql_avg_final(s numeric[]) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN s[2] = 0 THEN NULL WHEN s[3] = 1 THEN trunc(s[1] / s[2]) ELSE s[1] / s[2] END
$$;
CREATE OR REPLACE FUNCTION tsql_avg_step(s numeric[], v anyelement) RETURNS numeric[]
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN v IS NULL THEN s
                ELSE ARRAY[s[1] + v::text::numeric, s[2] + 1,
                           CASE WHEN pg_typeof(v) IN ('bigint'::regtype, 'integer'::regtype) THEN 1 ELSE 0 END] END
$$;
DO $$ BEGIN
    CREATE AGGREGATE tsql_avg(anyelement) (SFUNC = tsql_avg_step, STYPE = numeric[],
                                           FINALFUNC = tsql_avg_final, INITCOND = '{0,0,0}');
EXCEPTION WHEN duplicate_function THEN NULL; END $$;

-- A character of a LIKE pattern (in lower case) as a regular expression matching it in either
-- width; the text matched is in lower case too.
CREATE OR REPLACE FUNCTION tsql_like_char(c text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT CASE WHEN a BETWEEN 33 AND 126
                    THEN '(?:' || tsql_regex_quote(chr(a)) || '|' || chr(a + 65248) || ')'
                WHEN a = 32 THEN '[ ' || chr(12288) || ']'
                ELSE tsql_regex_quote(c) END
    FROM (SELECT ascii(tsql_narrow(c)) AS a) n
$$;

-- The characters low to high (code points) as the inside of a bracket expression.
CREATE OR REPLACE FUNCTION tsql_regex_range(low integer, high integer) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT '\U' || lpad(to_hex(low), 8, '0') ||
           CASE WHEN high > low THEN '-\U' || lpad(to_hex(high), 8, '0') ELSE '' END
$$;

-- The inside of a LIKE set ([...], in lower case) as a regular expression matching one
-- character: single characters and ranges, a reversed range holding none; a leading ^ before
-- more negates. Letters, signs and blanks match in either width.
CREATE OR REPLACE FUNCTION tsql_like_set(s text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    negated boolean := char_length(s) > 1 AND left(s, 1) = '^';
    body text := CASE WHEN negated THEN substr(s, 2) ELSE s END;
    n integer := char_length(body);
    i integer := 1;
    low integer;
    high integer;
    out text := '';
BEGIN
    WHILE i <= n LOOP
        low := ascii(tsql_narrow(substr(body, i, 1)));
        high := low;
        IF i + 2 <= n AND substr(body, i + 1, 1) = '-' THEN
            high := ascii(tsql_narrow(substr(body, i + 2, 1)));
            i := i + 3;
        ELSE
            i := i + 1;
        END IF;
        IF low <= high THEN
            out := out || tsql_regex_range(low, high);
            IF low <= 126 AND high >= 33 THEN
                out := out || tsql_regex_range(greatest(low, 33) + 65248, least(high, 126) + 65248);
            END IF;
            IF low <= 32 AND high >= 32 THEN
                out := out || tsql_regex_range(12288, 12288);
            END IF;
        END IF;
    END LOOP;
    IF out = '' THEN
        RETURN CASE WHEN negated THEN '.' ELSE '(?!)' END;
    END IF;
    RETURN '[' || CASE WHEN negated THEN '^' ELSE '' END || out || ']';
END $$;

-- A T-SQL LIKE pattern as a regular expression matching lower-case text: % _ [set] [^set], an
-- optional escape character, found by its exact code; an unclosed [ stands for itself.
CREATE OR REPLACE FUNCTION tsql_like_regex(pattern text, esc text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    p text COLLATE "C" := pattern;
    out text COLLATE "C" := '^';
    i integer := 1;
    n integer := char_length(pattern);
    c text;
    j integer;
BEGIN
    IF esc IS NOT NULL AND char_length(esc) <> 1 THEN
        PERFORM tsql_fail(506, 'The invalid escape character "' || esc || '" was specified in a LIKE predicate.');
    END IF;
    IF pattern IS NULL THEN
        RETURN NULL;
    END IF;
    WHILE i <= n LOOP
        c := substr(p, i, 1);
        IF esc IS NOT NULL AND c = esc AND i < n THEN
            out := out || tsql_like_char(lower(substr(p, i + 1, 1)));
            i := i + 2;
            CONTINUE;
        ELSIF c = '%' THEN
            out := out || '.*';
        ELSIF c = '_' THEN
            out := out || '.';
        ELSIF c = '[' THEN
            j := strpos(substr(p, i + 1), ']');
            IF j > 0 THEN
                out := out || tsql_like_set(lower(substr(p, i + 1, j - 1)));
                i := i + j + 1;
                CONTINUE;
            END IF;
            out := out || tsql_like_char(c);
        ELSE
            out := out || tsql_like_char(lower(c));
        END IF;
        i := i + 1;
    END LOOP;
    RETURN out || '$';
END $$;


-- Each function that takes a value of any type also takes an untyped one (a parameter, a
-- literal) as text: PostgreSQL cannot give such a value a type of its own.
CREATE OR REPLACE FUNCTION tsql_to_datetime(v anyelement, style integer, small integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_datetime_v(v, style, small) $$;
CREATE OR REPLACE FUNCTION tsql_to_datetime(v text, style integer, small integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_datetime_v(v, style, small) $$;
CREATE OR REPLACE FUNCTION tsql_store_text(v anyelement, len integer, flags integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_store_text_v(v, len, flags) $$;
CREATE OR REPLACE FUNCTION tsql_store_text(v text, len integer, flags integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_store_text_v(v, len, flags) $$;
CREATE OR REPLACE FUNCTION tsql_to_bit(v anyelement) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_bit_v(v) $$;
CREATE OR REPLACE FUNCTION tsql_to_bit(v text) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_bit_v(v) $$;
CREATE OR REPLACE FUNCTION tsql_to_decimal(v anyelement, p integer, s integer) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_decimal_v(v, p, s) $$;
CREATE OR REPLACE FUNCTION tsql_to_decimal(v text, p integer, s integer) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_decimal_v(v, p, s) $$;
CREATE OR REPLACE FUNCTION tsql_to_decimal(v anyelement, p integer, s integer, source text) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_decimal_v(v, p, s, source) $$;
CREATE OR REPLACE FUNCTION tsql_to_money(v anyelement) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_money_v(v) $$;
CREATE OR REPLACE FUNCTION tsql_to_money(v text) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_money_v(v) $$;
CREATE OR REPLACE FUNCTION tsql_to_float(v anyelement) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_float_v(v) $$;
CREATE OR REPLACE FUNCTION tsql_to_float(v text) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_float_v(v) $$;
CREATE OR REPLACE FUNCTION tsql_to_char(v anyelement, len integer, style integer, src integer, flags integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_char_v(v, len, style, src, flags) $$;
CREATE OR REPLACE FUNCTION tsql_to_char(v text, len integer, style integer, src integer, flags integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_to_char_v(v, len, style, src, flags) $$;
CREATE OR REPLACE FUNCTION tsql_substring(t anyelement, start bigint, len bigint) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_substring_v(t, start, len) $$;
CREATE OR REPLACE FUNCTION tsql_substring(t text, start bigint, len bigint) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_substring_v(t, start, len) $$;
CREATE OR REPLACE FUNCTION tsql_left(t anyelement, n bigint) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_left_v(t, n) $$;
CREATE OR REPLACE FUNCTION tsql_left(t text, n bigint) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_left_v(t, n) $$;
CREATE OR REPLACE FUNCTION tsql_right(t anyelement, n bigint) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_right_v(t, n) $$;
CREATE OR REPLACE FUNCTION tsql_right(t text, n bigint) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_right_v(t, n) $$;
CREATE OR REPLACE FUNCTION tsql_len(t anyelement) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_len_v(t) $$;
CREATE OR REPLACE FUNCTION tsql_len(t text) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_len_v(t) $$;
CREATE OR REPLACE FUNCTION tsql_datalength(v anyelement, code integer) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_datalength_v(v, code) $$;
CREATE OR REPLACE FUNCTION tsql_datalength(v text, code integer) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_datalength_v(v, code) $$;
CREATE OR REPLACE FUNCTION tsql_upper(t anyelement) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_upper_v(t) $$;
CREATE OR REPLACE FUNCTION tsql_upper(t text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_upper_v(t) $$;
CREATE OR REPLACE FUNCTION tsql_lower(t anyelement) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_lower_v(t) $$;
CREATE OR REPLACE FUNCTION tsql_lower(t text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_lower_v(t) $$;
CREATE OR REPLACE FUNCTION tsql_dateadd(part text, n anyelement, d text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_dateadd_v(part, n, d) $$;
CREATE OR REPLACE FUNCTION tsql_dateadd(part text, n text, d text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_dateadd_v(part, n, d) $$;

-- SCOPE_IDENTITY() and @@IDENTITY: the last identity value this session took, NULL before any.
CREATE OR REPLACE FUNCTION tsql_identity() RETURNS bigint LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    RETURN lastval();
EXCEPTION WHEN object_not_in_prerequisite_state THEN
    RETURN NULL;
END $$;

-- @@ROWCOUNT: the rows this session's statement before returned or changed, which the driver
-- hands over before a statement that reads it.
CREATE OR REPLACE FUNCTION tsql_rowcount() RETURNS int LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('kelvo.rowcount', true), ''), '0')::int
$$;

-- A scalar subquery's value, given how many rows it found (at most two are read).
CREATE OR REPLACE FUNCTION tsql_one_row(n bigint, v anyelement) RETURNS anyelement
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF n > 1 THEN
        PERFORM tsql_fail(512, 'Subquery returned more than 1 value. This is not permitted when the subquery follows =, !=, <, <= , >, >= or when the subquery is used as an expression.');
    END IF;
    RETURN v;
END $$;

-- A datetime as SQL Server's number for it: days since 1900-01-01 and the fraction of its day.
CREATE OR REPLACE FUNCTION tsql_days(v text) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT extract(epoch FROM tsql_ts(v) - timestamp '1900-01-01') / 86400
$$;

-- A moment in days: a number as it is, a text as the datetime it reads as.
CREATE OR REPLACE FUNCTION tsql_moment(v anyelement) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN v IS NULL THEN NULL
                WHEN pg_typeof(v) IN ('bigint'::regtype, 'integer'::regtype, 'numeric'::regtype,
                                      'double precision'::regtype, 'smallint'::regtype)
                    THEN v::text::numeric
                ELSE tsql_days(v::text)::numeric END
$$;

-- A datetime plus or minus a number of days or another datetime.
CREATE OR REPLACE FUNCTION tsql_dateplus(a anyelement, b anycompatible, sign integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    total numeric := tsql_moment(a) + sign * tsql_moment(b);
BEGIN
    IF total IS NULL THEN
        RETURN NULL;
    END IF;
    IF total < -53690 OR total >= 2958464 THEN
        PERFORM tsql_fail(8115, 'Arithmetic overflow error converting expression to data type datetime.');
    END IF;
    RETURN tsql_to_datetime(total, -1, 0);
END $$;

-- Pinyin initials: every Chinese character becomes the upper-case first letter of its reading
-- (the table kelvo_pinyin), every other character stays.
CREATE OR REPLACE FUNCTION kelvo_getpy(t text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN t IS NULL THEN NULL ELSE
        coalesce(string_agg(coalesce(p.letter::text, c.ch), '' ORDER BY c.n), '') END
    FROM regexp_split_to_table(t COLLATE "C", '') WITH ORDINALITY AS c(ch, n)
    LEFT JOIN kelvo_pinyin p ON p.code = ascii(c.ch)
$$;
