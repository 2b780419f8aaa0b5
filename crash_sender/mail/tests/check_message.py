"""Parses a message the mail client sent, as a mail reader would (Python's email).

usage: check_message.py MESSAGE [ATTACHMENT]

Prints one "key=value" line each: subject, from, to, the text part's charset and
its decoded bytes in hex, the attachment's file name, and whether the attachment
decodes to exactly the bytes of the file ATTACHMENT. Then what an older reader
(policy compat32) makes of it: the decoded subject, the Date as seconds since the
epoch, the Message-ID, the content types of all leaf parts, the number of
attachments, each attachment's file name and how many filename parameters it has.
"""
import email
import email.header
import email.policy
import email.utils
import sys


def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    message = email.message_from_bytes(raw, policy=email.policy.default)
    print(f"subject={message['Subject']}")
    print(f"from={message['From']}")
    print(f"to={message['To']}")
    print(f"multipart={message.get_content_type()}")
    for part in message.iter_parts():
        if part.get_content_type() == "text/plain":
            print(f"text_charset={part.get_content_charset()}")
            print(f"text_hex={part.get_payload(decode=True).hex()}")
        elif part.get_content_disposition() == "attachment":
            print(f"filename={part.get_filename()}")
            if len(sys.argv) > 2:
                with open(sys.argv[2], "rb") as f:
                    expected = f.read()
                print(f"attachment_matches={'yes' if part.get_payload(decode=True) == expected else 'no'}")
    print(f"defects={len(message.defects)}")

    legacy = email.message_from_bytes(raw, policy=email.policy.compat32)
    subject = email.header.make_header(email.header.decode_header(legacy["Subject"]))
    print(f"compat32_subject={subject}")
    print(f"date_epoch={int(email.utils.parsedate_to_datetime(legacy['Date']).timestamp())}")
    print(f"message_id={legacy['Message-ID']}")
    leaves = [part for part in legacy.walk() if not part.is_multipart()]
    print(f"part_types={','.join(part.get_content_type() for part in leaves)}")
    attachments = [part for part in leaves if part.get_content_disposition() == "attachment"]
    print(f"attachments={len(attachments)}")
    for part in attachments:
        print(f"compat32_filename={part.get_filename()}")
        names = [key for key, _ in part.get_params(header="content-disposition")
                 if key.lower() == "filename"]
        print(f"filename_parameters={len(names)}")


main()
