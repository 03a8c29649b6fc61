package io.kestova.interactions;

import java.io.ByteArrayOutputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * The frames the workbench and the helper exchange: a name and a count on one
 * line, then each field as its length in bytes on a line of its own, its
 * bytes and a line break. A field may hold any byte, so a snippet, its output
 * and its value cross whole, newlines and NUL included; text is UTF-8.
 *
 *   eval 2\n1\n7\n5\n1 + 1\n\n
 */
final class Frames {
    /** Beyond these a frame is refused as damaged rather than read into memory. */
    static final int MAX_FIELDS = 1 << 16;
    static final int MAX_FIELD_BYTES = 64 << 20;

    private Frames() {}

    record Frame(String name, List<byte[]> fields) {
        String text(int i) {
            return new String(fields.get(i), StandardCharsets.UTF_8);
        }
    }

    static final class DamagedFrame extends IOException {
        private static final long serialVersionUID = 1L;

        DamagedFrame(String message) {
            super(message);
        }
    }

    /**
     * Writes frames whole, one writer at a time, flushing each. A snippet's
     * output is gathered into one frame until another frame follows, 32 KiB
     * wait or 10 ms pass: a program that prints line by line then costs the
     * workbench a frame a few thousand lines, not one a line.
     */
    static final class Writer {
        private static final int GATHERED = 32 << 10;
        private final OutputStream out;
        private final ByteArrayOutputStream gathered = new ByteArrayOutputStream(); // guarded by this
        private String gatheredName;                                                // guarded by this

        Writer(OutputStream out) {
            this.out = out;
            Thread flusher = new Thread(() -> {
                for (;;) {
                    try {
                        Thread.sleep(10);
                    } catch (InterruptedException e) {
                        return;
                    }
                    synchronized (this) {
                        sendGathered();
                    }
                }
            }, "output");
            flusher.setDaemon(true);
            flusher.start();
        }

        /** Output of the stream `name` (out or err), sent in order with every other frame. */
        synchronized void output(String name, byte[] bytes, int offset, int length) {
            if (!name.equals(gatheredName))
                sendGathered();
            gatheredName = name;
            gathered.write(bytes, offset, length);
            if (gathered.size() >= GATHERED)
                sendGathered();
        }

        private void sendGathered() {
            if (gathered.size() == 0)
                return;
            byte[] bytes = gathered.toByteArray();
            gathered.reset();
            write(gatheredName, new Object[] {bytes});
        }

        synchronized void send(String name, Object... fields) {
            sendGathered();
            write(name, fields);
        }

        private void write(String name, Object[] fields) {
            try {
                ByteArrayOutputStream frame = new ByteArrayOutputStream();
                frame.writeBytes((name + " " + fields.length + "\n").getBytes(StandardCharsets.US_ASCII));
                for (Object field : fields) {
                    byte[] bytes = field instanceof byte[] b ? b : String.valueOf(field).getBytes(StandardCharsets.UTF_8);
                    frame.writeBytes((bytes.length + "\n").getBytes(StandardCharsets.US_ASCII));
                    frame.writeBytes(bytes);
                    frame.write('\n');
                }
                frame.writeTo(out);
                out.flush();
            } catch (IOException e) {
                // The workbench has gone: nothing is left to tell.
                Runtime.getRuntime().halt(0);
            }
        }
    }

    /** The next frame, or null at the end of the stream between frames. */
    static Frame read(InputStream in) throws IOException {
        String head = line(in, true);
        if (head == null)
            return null;
        int blank = head.indexOf(' ');
        if (blank <= 0)
            throw new DamagedFrame("a frame head without a count: " + shorten(head));
        String name = head.substring(0, blank);
        int count = number(head.substring(blank + 1), MAX_FIELDS, "field count");
        List<byte[]> fields = new ArrayList<>(count);
        for (int i = 0; i < count; i++) {
            int size = number(line(in, false), MAX_FIELD_BYTES, "field length");
            byte[] bytes = in.readNBytes(size);
            if (bytes.length != size || in.read() != '\n')
                throw new DamagedFrame("a field cut short in " + name);
            fields.add(bytes);
        }
        return new Frame(name, fields);
    }

    private static String line(InputStream in, boolean endAllowed) throws IOException {
        StringBuilder text = new StringBuilder();
        for (;;) {
            int c = in.read();
            if (c < 0) {
                if (endAllowed && text.length() == 0)
                    return null;
                throw new EOFException("the stream ended inside a frame");
            }
            if (c == '\n')
                return text.toString();
            if (text.length() > 64)
                throw new DamagedFrame("a frame line too long: " + shorten(text.toString()));
            text.append((char) c);
        }
    }

    private static int number(String text, int max, String what) throws DamagedFrame {
        if (text.isEmpty() || text.length() > 10 || !text.chars().allMatch(Character::isDigit))
            throw new DamagedFrame("a " + what + " that is no number: " + shorten(text));
        long value = Long.parseLong(text);
        if (value > max)
            throw new DamagedFrame("a " + what + " too big: " + value);
        return (int) value;
    }

    private static String shorten(String text) {
        return text.length() > 40 ? text.substring(0, 40) + "..." : text;
    }
}
