import { FaGithub, FaLinkedin, FaXTwitter } from 'react-icons/fa6';

const LINKS = [
  { label: 'GitHub', href: 'https://github.com/purrbox', Icon: FaGithub },
  { label: 'X', href: 'https://x.com/purrbox', Icon: FaXTwitter },
  { label: 'LinkedIn', href: 'https://www.linkedin.com/company/purrbox', Icon: FaLinkedin },
];

export const CONSOLE_TEMPLATE_NAME = 'PurrBox Console';

export function ConsoleFooter() {
  return (
    <footer className="border-t py-4 px-6">
      <div className="flex flex-col items-center justify-between gap-4 sm:flex-row">
        <p className="text-sm text-muted-foreground">
          {CONSOLE_TEMPLATE_NAME} - {new Date().getFullYear()}
        </p>
        <div className="flex items-center gap-4">
          {LINKS.map(({ label, href, Icon }) => (
            <a
              key={label}
              href={href}
              target="_blank"
              rel="noopener noreferrer"
              referrerPolicy="no-referrer"
              aria-label={label}
              className="text-muted-foreground transition-colors hover:text-foreground"
            >
              <Icon className="h-5 w-5" aria-hidden="true" />
            </a>
          ))}
        </div>
      </div>
    </footer>
  );
}
